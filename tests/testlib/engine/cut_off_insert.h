// testlib/engine/cut_off_insert.h
// A database as a killed writer leaves it: one row on its data page whose index entries were never
// written. Made with the cut-off file system, by cutting one insert at each of its page writes in
// turn until a cut leaves exactly that.
#pragma once

#include <string>

#include "jet/engine/database_file.h"

namespace testlib {

// Adds `row` to `table` of the database at `host_file` so that the row is there for every scan and
// missing from at least one of the table's indexes. False (with the reason in `why`) when no cut of
// the insert leaves that; the file is then as it was.
bool LeaveCutOffInsert(const std::string& host_file, const std::string& table, const jet::Row& row,
                       std::string* why);

}  // namespace testlib
