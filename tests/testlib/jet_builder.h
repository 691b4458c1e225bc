// testlib/jet_builder.h
// Builds Jet 4.0 fixture databases in code, through the engine's own create and write paths
// (create::CreateDatabase, CreateTable, InsertRow), so tests need no binary fixtures:
//
//   testlib::JetBuilder(dir.File("single.ovs"))
//       .Table("TidxFonts").AutoId("ID").Text("Name", 255).Long("X").Memo("M").Index("Name")
//       .Rows({{"Arial", 1, "memo"}, {"Courier", 2, jet::dao::Variant()}})
//       .Table("TcfgSystem").AutoId("ID").Text("Section", 50).Text("Entry", 50).Text("Value", 255)
//       .Row({{"Section", "Global"}, {"Entry", "ProjectName"}, {"Value", "Anlage"}})
//       .Build();
//
// Column methods add a column to the table named last; property methods (Required, AllowZeroLength,
// Default) apply to the column added last. Rows() takes values in column order with AutoNumber
// columns left out (the engine numbers them 1, 2, ...); Row() takes values by column name, and a
// column given no value takes its Default (literals only) or Null.
// Build() writes the file and returns its path; a failure throws jet::dao::Error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jet/dao/variant.h"
#include "jet/schema/table_definition.h"

namespace testlib {

class JetBuilder {
 public:
    // `path` must not exist yet.
    explicit JetBuilder(std::string path);

    JetBuilder& Table(const std::string& name);
    // An AutoNumber Long column that is the table's primary key (index "PrimaryKey").
    JetBuilder& AutoId(const std::string& name);
    JetBuilder& Long(const std::string& name);
    JetBuilder& Integer(const std::string& name);
    JetBuilder& Byte(const std::string& name);
    JetBuilder& Boolean(const std::string& name);
    JetBuilder& Double(const std::string& name);
    JetBuilder& Currency(const std::string& name);
    JetBuilder& DateTime(const std::string& name);
    JetBuilder& Text(const std::string& name, int32_t size = 255);
    JetBuilder& Memo(const std::string& name);
    JetBuilder& Binary(const std::string& name, int32_t size = 255);
    JetBuilder& Ole(const std::string& name);

    // Properties of the column added last.
    JetBuilder& Required(bool value = true);
    JetBuilder& AllowZeroLength(bool value = true);
    JetBuilder& Default(const std::string& expression);  // stored text, e.g. "0" or "\"\""

    // An index over one or more columns of the current table, named after them ("Name", "ParentIDType").
    JetBuilder& Index(const std::string& column, bool unique = false);
    JetBuilder& Index(const std::vector<std::string>& columns, bool unique = false);

    // Rows in column order, AutoNumber columns left out.
    JetBuilder& Rows(const std::vector<std::vector<jet::dao::Variant>>& rows);
    // One row by column names; a column not named takes its AutoNumber, its Default or Null.
    JetBuilder& Row(const std::vector<std::pair<std::string, jet::dao::Variant>>& values);

    // Creates the file with every table and row; returns the path.
    std::string Build();

 private:
    struct PendingTable {
        jet::schema::TableDefinition definition;
        // Each row: one value per column, with `assigned` false where the row gives none.
        std::vector<std::vector<std::pair<bool, jet::dao::Variant>>> rows;
    };
    JetBuilder& AddColumn(const std::string& name, jet::ColumnType type, uint16_t length, uint8_t flags);
    PendingTable& Current();
    jet::schema::ColumnDef& LastColumn();

    std::string path_;
    std::vector<PendingTable> tables_;
};

}  // namespace testlib
