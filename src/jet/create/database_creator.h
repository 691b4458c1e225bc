// jet/create/database_creator.h
// Builds a new, empty Jet 4.0 database entirely from code: page 0 (the database definition page,
// masked as Jet masks it, with a neutral commit table), page 1 (the global free-pages map and the
// released-pages map), the four system tables with their usage maps and index roots, and the
// catalog rows (the Tables, Databases and Relationships containers, MSysDb with its AccessVersion
// property, the system tables) with their permission rows, every index maintained.
#pragma once

#include <memory>
#include <string>

#include "jet/engine/database_file.h"
#include "jet/file_system.h"
#include "jet/result.h"

namespace jet::create {

// Writes the new database at `path`, which must not exist; on failure nothing is left there.
// `creation_date` is in OLE days (days since 1899-12-30).
Status CreateEmptyDatabase(FileSystem& fs, const std::string& path, double creation_date);

// Creates the new database at `path` as CreateEmptyDatabase does, stamped with the current time,
// and opens it for writing.
Result<std::unique_ptr<DatabaseFile>> CreateDatabase(FileSystem& fs, const std::string& path);

}  // namespace jet::create
