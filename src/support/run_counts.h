// support/run_counts.h
// What a conversion run did to the single project, entry by entry: every row or file a stage added,
// every row whose values the data-precedence choice replaced (with the values before and after), and
// every row both projects held where the single project's values stayed. The stages report here
// through CountEntry; the conversion report and the check's summary read it. BeginRun (run_log.h)
// empties it.
// A run of a million texts counts as many entries, so they are kept compactly and out of memory: a
// kept entry is only counted (the report lists added and overwritten entries alone), and the others
// go to a temporary file as they are counted (spill_file.h), to be read back in order by the report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

enum class Change { kAdded, kOverwritten, kKept };

// An added or overwritten entry as the report shows it; the views are valid during the call that
// hands it on.
struct EntryChange {
    std::string_view sTable;  // a table of the single database, or "Dateien" for the designer files
    Change change;
    std::string_view sKey;     // the entry: a font's name, a text's path, a file
    std::string_view sBefore;  // overwritten entries: the values that changed, as they were ...
    std::string_view sAfter;   // ... and as they are now
};

struct TableCounts {
    std::string sTable;
    int32_t lAdded = 0, lOverwritten = 0, lKept = 0;
};

void CountEntry(std::string_view sTable, Change change, std::string_view sKey, std::string_view sBefore = {},
                std::string_view sAfter = {});
// The added and overwritten entries, in the order they were counted.
void ForEachChange(const std::function<void(const EntryChange&)>& fnVisit);
// Per table, in the order the tables were first counted.
const std::vector<TableCounts>& CountsPerTable();
// Bytes the stored added and overwritten entries take: what the report's entry list grows with.
uint64_t StoredChangeBytes();
void ClearCounts();

// The counts as they stand, to go back to when what was counted since is not kept after all (a
// stage a stop cut short, whose rows are dropped with its transaction).
struct CountsMark {
    size_t lChanges = 0;
    uint64_t lBytes = 0;  // of the stored entries
    std::vector<TableCounts> vCounts;
    std::string sLastKey;
};
CountsMark MarkCounts();
void RestoreCounts(const CountsMark& objMark);

}  // namespace support
