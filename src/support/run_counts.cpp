#include "support/run_counts.h"

namespace support {

namespace {
std::vector<EntryChange> gcolChanges;
}  // namespace

void CountEntry(const std::string& sTable, Change change, const std::string& sKey, const std::string& sBefore,
                const std::string& sAfter) {
    gcolChanges.push_back(EntryChange{sTable, change, sKey, sBefore, sAfter});
}

const std::vector<EntryChange>& EntryChanges() { return gcolChanges; }

std::vector<TableCounts> CountsPerTable() {
    std::vector<TableCounts> vCounts;
    for (const EntryChange& c : gcolChanges) {
        TableCounts* pCounts = nullptr;
        for (TableCounts& t : vCounts) {
            if (t.sTable == c.sTable) pCounts = &t;
        }
        if (pCounts == nullptr) pCounts = &vCounts.emplace_back(TableCounts{c.sTable});
        switch (c.change) {
            case Change::kAdded:
                ++pCounts->lAdded;
                break;
            case Change::kOverwritten:
                ++pCounts->lOverwritten;
                break;
            case Change::kKept:
                ++pCounts->lKept;
                break;
        }
    }
    return vCounts;
}

void ClearCounts() { gcolChanges.clear(); }

}  // namespace support
