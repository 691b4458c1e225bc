#include "support/run_counts.h"

#include "support/text_arena.h"

namespace support {

namespace {

// An added or overwritten entry: its table by position in gvCounts, its texts as one run in
// gobjTexts (key, before, after). Entries are counted in the order a tree is walked, so a key mostly
// begins as the one before it (the path of the same group): only the rest is stored, after the
// number of bytes taken from the key before.
struct StoredChange {
    uint32_t lTable;
    Change change;
    uint32_t lSharedBytes;  // the key's first bytes, those of the key counted before
    const char* pTexts;
    uint32_t lKeyBytes, lBeforeBytes, lAfterBytes;  // lKeyBytes: the rest of the key
};

std::vector<TableCounts> gvCounts;
std::vector<StoredChange> gvChanges;
TextArena gobjTexts;
std::string gsLastKey;  // the key of the last entry stored

uint32_t TableIndex(std::string_view sTable) {
    // Few tables, each counted many times in a row: the last one counted is checked first.
    static size_t lLast = 0;
    if (lLast < gvCounts.size() && gvCounts[lLast].sTable == sTable) return static_cast<uint32_t>(lLast);
    for (size_t i = 0; i < gvCounts.size(); ++i) {
        if (gvCounts[i].sTable == sTable) {
            lLast = i;
            return static_cast<uint32_t>(i);
        }
    }
    gvCounts.push_back(TableCounts{std::string(sTable)});
    lLast = gvCounts.size() - 1;
    return static_cast<uint32_t>(lLast);
}

}  // namespace

void CountEntry(std::string_view sTable, Change change, std::string_view sKey, std::string_view sBefore,
                std::string_view sAfter) {
    const uint32_t lTable = TableIndex(sTable);
    TableCounts& objCounts = gvCounts[lTable];
    switch (change) {
        case Change::kAdded:
            ++objCounts.lAdded;
            break;
        case Change::kOverwritten:
            ++objCounts.lOverwritten;
            break;
        case Change::kKept:
            ++objCounts.lKept;
            return;  // counted only: the report lists no kept entry
    }
    size_t lShared = 0;
    while (lShared < sKey.size() && lShared < gsLastKey.size() && sKey[lShared] == gsLastKey[lShared])
        ++lShared;
    const std::string_view sRest = sKey.substr(lShared);
    gvChanges.push_back(
        StoredChange{lTable, change, static_cast<uint32_t>(lShared),
                     gobjTexts.Append({sRest, sBefore, sAfter}), static_cast<uint32_t>(sRest.size()),
                     static_cast<uint32_t>(sBefore.size()), static_cast<uint32_t>(sAfter.size())});
    gsLastKey.assign(sKey);
}

void ForEachChange(const std::function<void(const EntryChange&)>& fnVisit) {
    std::string sKey;
    for (const StoredChange& c : gvChanges) {
        const char* p = c.pTexts == nullptr ? "" : c.pTexts;
        sKey.resize(c.lSharedBytes);
        sKey.append(p, c.lKeyBytes);
        const std::string_view sBefore(p + c.lKeyBytes, c.lBeforeBytes);
        const std::string_view sAfter(p + c.lKeyBytes + c.lBeforeBytes, c.lAfterBytes);
        fnVisit(EntryChange{gvCounts[c.lTable].sTable, c.change, sKey, sBefore, sAfter});
    }
}

const std::vector<TableCounts>& CountsPerTable() { return gvCounts; }

CountsMark MarkCounts() { return CountsMark{gvChanges.size(), gvCounts, gsLastKey}; }

void RestoreCounts(const CountsMark& objMark) {
    // The texts of the entries dropped stay in the arena until the run ends: nothing reads them.
    if (objMark.lChanges < gvChanges.size()) gvChanges.resize(objMark.lChanges);
    gvCounts = objMark.vCounts;
    gsLastKey = objMark.sLastKey;
}

void ClearCounts() {
    gvCounts.clear();
    gvChanges.clear();
    gvChanges.shrink_to_fit();
    gobjTexts.Clear();
    gsLastKey.clear();
}

}  // namespace support
