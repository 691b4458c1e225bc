// app/ovs_jet/tool_support.h
// What the commands share: opening a database with a clear message, the list of tables to show,
// the file's format name, and the row order of a dump.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "jet/engine/database_file.h"

namespace ovs_jet {

// Opens `path` for reading; on failure prints "ovs-jet: PATH: <number> <description> (<detail>)"
// to `err` and returns nullptr.
std::unique_ptr<jet::DatabaseFile> OpenDatabase(const std::string& path, std::ostream& err);

// Local tables of the catalog sorted by name; system tables only when `with_system`.
std::vector<const jet::CatalogEntry*> ListTables(const jet::DatabaseFile& db, bool with_system);

// "V2000", "V2003" or "GENERIC_JET4", from the database's AccessVersion property.
std::string FormatName(jet::DatabaseFile& db);

// The logical index that is the table's primary key, or nullptr.
const jet::schema::LogicalIndexDef* PrimaryKey(const jet::schema::TableDefinition& table);

// Every row of the table to `emit`: in primary-key order when it has one, else in scan order.
jet::Status ExportRows(jet::DatabaseFile& db, const jet::schema::TableDefinition& table,
                       const std::function<void(const jet::Row&)>& emit);

// Characters of a UTF-8 text as a terminal lines them up (one per code point), for aligned columns.
size_t DisplayWidth(const std::string& utf8);

// A column's type, size and properties as the schema listing shows them: "TEXT(50)
// UnicodeCompression AllowZeroLength=Yes DefaultValue=\"\"" (no name).
std::string ColumnText(const jet::schema::ColumnDef& column);
// A logical index's columns and kind: "(Section, Entry DESC) UNIQUE" (no name).
std::string IndexText(const jet::schema::TableDefinition& table, const jet::schema::LogicalIndexDef& index);

// The error line for a failed engine call.
std::string ErrorText(const jet::Status& status);

}  // namespace ovs_jet
