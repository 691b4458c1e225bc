// testlib/engine/database_builder.h
// Writes a Jet 4.0 fixture database in code, through the engine's own create and write paths
// (create::CreateDatabase, CreateTable, InsertRow), so tests need no binary fixtures. Its tables are
// NewTable's:
//
//   DatabaseBuilder(dir.File("single.ovs"))
//       .Table(NewTable("TidxFonts").AutoId("ID").Text("Name", 255).Long("X").IndexOn("Name"))
//       .Rows({{"Arial", 1}, {"Courier", 2}})
//       .Table(NewTable("TcfgSystem").AutoId("ID").Text("Section", 50).Text("Value", 255))
//       .Row({{"Section", "Global"}, {"Value", "Anlage"}})
//       .Build();
//
// Rows go into the table named last. Rows() takes values in column order with AutoNumber columns left
// out (the engine numbers them 1, 2, ...); Row() takes values by column name, and a column given no
// value takes its AutoNumber, its Default (literals only) or Null; both convert the values as a
// record set does. StoredRows() takes every column's value as stored, AutoNumbers included.
// Build() writes the file and returns its path; a failure throws jet::dao::Error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "jet/dao/variant.h"
#include "jet/engine/database_file.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"
#include "testlib/engine/new_table.h"

namespace testlib {

class DatabaseBuilder {
 public:
    // `path` must not exist yet.
    explicit DatabaseBuilder(std::string path);

    DatabaseBuilder& Table(const NewTable& table) { return Table(table.def()); }
    DatabaseBuilder& Table(const jet::schema::TableDefinition& definition);

    // Rows in column order, AutoNumber columns left out.
    DatabaseBuilder& Rows(const std::vector<std::vector<jet::dao::Variant>>& rows);
    // One row by column names; a column not named takes its AutoNumber, its Default or Null.
    DatabaseBuilder& Row(const std::vector<std::pair<std::string, jet::dao::Variant>>& values);
    // Rows as they are stored, one value for every column.
    DatabaseBuilder& StoredRows(const std::vector<jet::Row>& rows);

    // Creates the file with every table and row; returns the path.
    std::string Build();

 private:
    struct PendingTable {
        jet::schema::TableDefinition definition;
        // Each row: one value per column, with `assigned` false where the row gives none.
        std::vector<std::vector<std::pair<bool, jet::dao::Variant>>> rows;
        std::vector<jet::Row> stored_rows;
    };
    PendingTable& Current();

    std::string path_;
    std::vector<PendingTable> tables_;
};

// A table and its rows as stored, for MakeDatabase.
struct StoredTable {
    jet::schema::TableDefinition def;
    std::vector<jet::Row> rows;
};

// A new database at `path` with these tables and rows: DatabaseBuilder with StoredRows.
inline std::string MakeDatabase(const std::string& path, const std::vector<StoredTable>& tables) {
    DatabaseBuilder builder(path);
    for (const StoredTable& table : tables) builder.Table(table.def).StoredRows(table.rows);
    return builder.Build();
}

}  // namespace testlib
