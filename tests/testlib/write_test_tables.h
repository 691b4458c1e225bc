// testlib/write_test_tables.h
// Table definitions for the write tests, built column by column as CreateTable takes them.
#pragma once

#include <optional>
#include <string>

#include "jet/schema/table_definition.h"

namespace jet::write_test {

// A column to append with AddColumn: Text of `bytes` (two per character), compressible, as Access
// makes them.
inline schema::ColumnDef TextColumn(const std::string& name, uint16_t bytes,
                                    std::optional<bool> allow_zero_length) {
    schema::ColumnDef c;
    c.name = name;
    c.type = ColumnType::kText;
    c.length = bytes;
    c.extended_flags = 0x01;
    c.properties.allow_zero_length = allow_zero_length;
    return c;
}

class NewTable {
 public:
    explicit NewTable(std::string name) { def_.name = std::move(name); }
    NewTable& Column(const std::string& name, ColumnType type, uint16_t length = 0, uint8_t flags = 0) {
        schema::ColumnDef c;
        c.name = name;
        c.type = type;
        c.length = length;
        c.flags = flags;
        if (type == ColumnType::kText || type == ColumnType::kMemo) c.extended_flags = 0x01;
        def_.columns.push_back(c);
        return *this;
    }
    NewTable& AutoId(const std::string& name) {
        Column(name, ColumnType::kLong, 4, 0x04);
        return Index("PrimaryKey", {static_cast<uint16_t>(def_.columns.size() - 1)}, 0x89, 1);
    }
    // flags: 0x01 unique, 0x08 required; type 1 primary key.
    NewTable& Index(const std::string& name, std::vector<uint16_t> columns, uint8_t flags = 0x80,
                    uint8_t type = 0) {
        schema::RealIndexDef r;
        for (uint16_t id : columns) r.columns.push_back({id, true});
        r.flags = flags;
        schema::LogicalIndexDef l;
        l.name = name;
        l.real_index = static_cast<uint32_t>(def_.real_indexes.size());
        l.index_type = type;
        def_.real_indexes.push_back(r);
        def_.logical_indexes.push_back(l);
        return *this;
    }
    NewTable& Properties(schema::ColumnProperties p) {
        def_.columns.back().properties = std::move(p);
        return *this;
    }
    const schema::TableDefinition& def() const { return def_; }

 private:
    schema::TableDefinition def_;
};

}  // namespace jet::write_test
