// jet/create/compact.h
// Compaction: a database copied table by table into a new one, so that only what the source's
// catalog names comes along. Every user table with its columns (fixed-length Text, AutoNumbers,
// GUID columns, sort orders as they were), its indexes (foreign-key links pointed at the copies of
// the tables they name), its rows and its property blob as it is; the database's own properties
// (MSysDb); the relationships (MSysRelationships). Pages the source had free or leaked, rows it had
// deleted, and long values replaced since are left behind; AutoNumber counters continue after the
// highest number of each table.
#pragma once

#include <string>
#include <vector>

#include "jet/engine/database_file.h"
#include "jet/result.h"

namespace jet::create {

// An object of the catalog compaction does not carry over: its name and what it is ("a query",
// "a form", "a report", "a macro", "a module", "a data access page", ...).
struct DroppedObject {
    std::string name;
    std::string kind;
};

// The objects of `source` that CopyDatabase leaves behind, in catalog order.
std::vector<DroppedObject> ObjectsNotCopied(DatabaseFile& source);

// Copies `source` into `target`, a database just made (CreateDatabase) with no user tables: every
// user table with its rows first, then every foreign-key link of their indexes, so that links in
// both directions, in cycles and to the table itself all arrive; then the linked tables and queries. What
// could not be carried over is added to `notes`, one line each (each object of ObjectsNotCopied; a link
// naming a table that is not copied). A table the target refuses (a value an index cannot hold, say) stops
// the copy with that error.
Status CopyDatabase(DatabaseFile& source, DatabaseFile& target, std::vector<std::string>* notes);

}  // namespace jet::create
