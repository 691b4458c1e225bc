#include "support/run_counts.h"

#include "support/text_arena.h"

namespace support {

namespace {

// An added or overwritten entry: its table by position in gvCounts, its texts as one run in
// gobjTexts (key, before, after).
struct StoredChange {
    uint32_t lTable;
    Change change;
    const char* pTexts;
    uint32_t lKeyBytes, lBeforeBytes, lAfterBytes;
};

std::vector<TableCounts> gvCounts;
std::vector<StoredChange> gvChanges;
TextArena gobjTexts;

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
    gvChanges.push_back(StoredChange{
        lTable, change, gobjTexts.Append({sKey, sBefore, sAfter}), static_cast<uint32_t>(sKey.size()),
        static_cast<uint32_t>(sBefore.size()), static_cast<uint32_t>(sAfter.size())});
}

void ForEachChange(const std::function<void(const EntryChange&)>& fnVisit) {
    for (const StoredChange& c : gvChanges) {
        const char* p = c.pTexts == nullptr ? "" : c.pTexts;
        const std::string_view sKey(p, c.lKeyBytes);
        const std::string_view sBefore(p + c.lKeyBytes, c.lBeforeBytes);
        const std::string_view sAfter(p + c.lKeyBytes + c.lBeforeBytes, c.lAfterBytes);
        fnVisit(EntryChange{gvCounts[c.lTable].sTable, c.change, sKey, sBefore, sAfter});
    }
}

const std::vector<TableCounts>& CountsPerTable() { return gvCounts; }

void ClearCounts() {
    gvCounts.clear();
    gvChanges.clear();
    gvChanges.shrink_to_fit();
    gobjTexts.Clear();
}

}  // namespace support
