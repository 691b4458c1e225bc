// app/ovs_jet/write_support.h
// What the write commands (create, import, add-column) share: values in the dump's forms turned into
// engine values for a column, table definitions read from a dump, and changes made on a copy of the
// file that replaces the original only when the whole command succeeded, so a failed command leaves
// the file as it was.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "app/ovs_jet/json_reader.h"
#include "jet/engine/database_file.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"

namespace ovs_jet {

// The engine value for a JSON value in the dump's form for `column`'s type (integers, numbers or
// "NaN"/"Infinity", decimal strings for MONEY and NUMERIC, "yyyy-MM-ddTHH:mm:ss[.SSS]" dates, hex for
// BINARY and OLE, "{...}" GUIDs). kInvalidOperation naming the column when it does not fit.
jet::Result<jet::Value> ValueFromJson(const jet::schema::ColumnDef& column, const JsonNode& value);

// The column type of a dump type name ("LONG", "TEXT", ...), case-insensitive.
jet::Result<jet::ColumnType> ColumnTypeFromName(const std::string& name);

// A table definition from one table of a dump (columns with their properties and Unicode
// compression, indexes). Foreign-key indexes are made plain here: their links name other tables,
// which LinksFromDump sets once every table exists.
jet::Result<jet::schema::TableDefinition> TableFromDump(const JsonNode& table);

// The foreign-key links of one table of a dump ("references": the table and index of the link, its
// bytes), as SetIndexLinks takes them, for `table` as created and the tables of `db`. An index
// marked "foreignKey" without "references" (a dump an other reader made) stays plain, and is
// named in `unlinked`. kItemNotFound for a link to a table or index that does not exist.
jet::Result<std::vector<jet::schema::LogicalIndexDef>> LinksFromDump(
    jet::DatabaseFile& db, const jet::schema::TableDefinition& table, const JsonNode& dump_table,
    std::vector<std::string>* unlinked);

// The row for a JSON object of column name to value (columns not named are Null, AutoNumbers then
// assigned by the engine). Unknown column names are kItemNotFound.
jet::Result<jet::Row> RowFromObject(const jet::schema::TableDefinition& table, const JsonNode& object);

// Runs `change` on a copy of `path` opened for writing (or, with `create`, on a new database made
// beside it) and puts the copy in place of `path` only when `change` returns OK. Returns the exit
// status and reports failures to `err`.
int ChangeOnCopy(const std::string& path, bool create, std::ostream& err,
                 const std::function<jet::Status(jet::DatabaseFile&)>& change);

}  // namespace ovs_jet
