// support/run_counts.h
// What a conversion run did to the single project, entry by entry: every row or file a stage added,
// every row whose values the data-precedence choice replaced (with the values before and after), and
// every row both projects held where the single project's values stayed. The stages report here
// through CountEntry; the conversion report and the check's summary read it. BeginRun (run_log.h)
// empties it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

enum class Change { kAdded, kOverwritten, kKept };

struct EntryChange {
    std::string sTable;  // a table of the single database, or "Dateien" for the designer files
    Change change;
    std::string sKey;     // the entry: a font's name, a text's path, a file
    std::string sBefore;  // overwritten entries: the values that changed, as they were ...
    std::string sAfter;   // ... and as they are now
};

struct TableCounts {
    std::string sTable;
    int32_t lAdded = 0, lOverwritten = 0, lKept = 0;
};

void CountEntry(const std::string& sTable, Change change, const std::string& sKey,
                const std::string& sBefore = "", const std::string& sAfter = "");
const std::vector<EntryChange>& EntryChanges();
// Per table, in the order the tables were first counted.
std::vector<TableCounts> CountsPerTable();
void ClearCounts();

}  // namespace support
