// database/text_writes.h
// What the text merge writes to the single database: a client entry it lacks, added with the groups
// of its path, and an entry both have, edited as the kept side says (mbKeepClientData). The named
// procedures that add or edit one entry (AddNewSystemText, AddSystemTextGroup, AddSystemText,
// EditSystemText and their user-text twins) are declared in MAccessDatabase.h. Internal to
// MAccessDatabase.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/group_lookup.h"
#include "database/text_kind.h"
#include "database/text_reads.h"
#include "database/text_tree.h"
#include "jet/dao/recordset.h"

namespace MAccessDatabase {

// The fields of one record set that the merge writes, each found by name on first use (an unknown
// name is the error Fields raises).
class FieldsByName {
 public:
    explicit FieldsByName(jet::dao::Recordset rs) : rs_(std::move(rs)) {}
    jet::dao::Field& operator()(std::string_view sName) {
        for (auto& [sKnown, fld] : vKnown_)
            if (sKnown == sName) return fld;
        jet::dao::Field fld = rs_.Fields(std::string(sName));
        return vKnown_.emplace_back(std::string(sName), std::move(fld)).second;
    }

 private:
    jet::dao::Recordset rs_;
    std::vector<std::pair<std::string, jet::dao::Field>> vKnown_;
};

// What one pass keeps between its entries: the group lookup (read at the first text added) and the
// fields of the single TidxTexts set, with the columns its records are read from.
struct PassState {
    explicit PassState(const TextKind& objKind) : objGroups(objKind.lRootType) {}
    GroupLookup objGroups;
    bool bGroupsRead = false;
    std::optional<FieldsByName> objTextFields;
    std::optional<TextColumns> objTextColumns;
    TextValues objBefore;
    std::vector<std::string_view> vPath;               // of the text being added
    std::string sShownKey, sShownBefore, sShownAfter;  // what the report is given, reused
    // The last walk down a path: from which root, and per level the group name and the group reached
    // (none before the first walk).
    int32_t lWalkRootID = 0;
    std::vector<std::string> vWalkNames;
    std::vector<int32_t> vWalkIDs;
};

// Adds a client entry the single database lacks: the groups of its path it does not have yet, then
// the text, counted as added. A group entry (ID -1) adds nothing; a text without a name is left out
// with a warning. Errors are reported under the title of objKind.eAddNewTrap (and the titles of adding a
// group or a text); false when one stopped the entry.
bool AddNew(const TextKind& objKind, const TextRef& objInfo, PassState& objState);
// Edits the single database's text lSingleID after the client's entry: with client data kept its
// values are the client's, with server data kept it gains the values of the languages the merge
// added; counted as overwritten or kept. A group entry has nothing to edit. Errors are reported under
// the title of objKind.eEditTrap; false then.
bool Edit(const TextKind& objKind, const TextRef& objClient, int32_t lSingleID, PassState& objState);

}  // namespace MAccessDatabase
