// database/merge_texts.cpp
// The text tree merge, for system texts and for user ("index") texts. The two families differ only
// in a few points (which groups they read, the root group they search, the type of a new group, where
// they yield), so both run one implementation driven by a description of the kind (text_kind.h);
// each named procedure keeps its own error trap and title. A pass reads both trees (text_reads.h),
// matches the client's entries with the single database's and writes each (text_writes.h).
#include <string>
#include <vector>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/text_kind.h"
#include "database/text_reads.h"
#include "database/text_tree.h"
#include "database/text_writes.h"
#include "support/ErrorTrap.h"
#include "support/run_progress.h"
#include "support/side_by_side.h"

namespace MAccessDatabase {

namespace {

// For each entry of objClient, the entry of objSingle with its key (-1 when there is none). Neither
// tree changes while the pass writes, so the entries are matched before it, the two halves at once:
// a match costs a few reads from far apart in memory, most of it waiting.
std::vector<int32_t> MatchEntries(const TextTree& objClient, const TextTree& objSingle) {
    const int32_t lCount = objClient.Count();
    std::vector<int32_t> vMatches(static_cast<size_t>(lCount), -1);
    auto fnMatch = [&](int32_t lFrom, int32_t lTo) {
        TextTree::Scratch objScratch;
        for (int32_t i = lFrom; i < lTo; ++i)
            vMatches[static_cast<size_t>(i)] = objSingle.FindKeyOf(objClient, i, objScratch);
    };
    // A small tree is matched in less time than a thread takes to start.
    constexpr int32_t kMatchedAtOnce = 20000;
    if (lCount < kMatchedAtOnce) {
        fnMatch(0, lCount);
    } else {
        const int32_t lHalf = lCount / 2;
        support::RunSideBySide([&] { fnMatch(0, lHalf); }, [&] { fnMatch(lHalf, lCount); });
    }
    return vMatches;
}

bool MergePass(const TextKind& objKind) {
    return support::ErrorTrap(objKind.ePassTrap, false, [&] {
        TextTree objClient(true);
        TextTree objSingle(false);
        ReadPassTrees(objKind, objClient, objSingle);
        const std::vector<int32_t> vMatches = MatchEntries(objClient, objSingle);
        PassState objState(objKind);
        const int32_t lCount = objClient.Count();
        std::string sPath;
        for (int32_t i = 0; i < lCount; ++i) {
            support::RowsDone(i + 1, lCount);
            const TextRef objEntry = objClient.At(i, sPath);
            const int32_t lSingle = vMatches[static_cast<size_t>(i)];
            if (lSingle >= 0) {
                Edit(objKind, objEntry, objSingle.IdAt(lSingle), objState);
            } else {
                AddNew(objKind, objEntry, objState);
            }
            LetWindowsWork();
        }
        return true;
    });
}

}  // namespace

bool AddClientSystemTextsToSingle() { return MergePass(kSystemTexts); }
bool AddClientUserTextsToSingle() { return MergePass(kIndexTexts); }

}  // namespace MAccessDatabase
