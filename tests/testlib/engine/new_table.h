// testlib/engine/new_table.h
// The one way the tests build a table: a definition as CreateTable takes it, column by column, with
// its indexes and column properties.
//
//   NewTable("TidxTexts").AutoId("ID").Text("Name", 255).Long("ParentID").Memo("Note")
//       .IndexOn("Name", true).def()
//
// The typed column methods take what a table designer shows (Text and Binary sizes in characters and
// bytes); Column and Index take the stored form (length in bytes, the TDEF's flag bytes) for the tests
// of those bytes. What the engine lays out (column ids, offsets, the fixed and updatable flags, sort
// orders) is CreateTable's; LaidOut does the same for tests of the layers below it that use no file.
// Property methods (Required, AllowZeroLength, Default, Properties) apply to the column added last.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jet/engine/table_layout.h"
#include "jet/schema/table_definition.h"

namespace testlib {

// A column as NewTable appends it: Text and Memo compressible, as Access makes them.
inline jet::schema::ColumnDef NewColumn(const std::string& name, jet::ColumnType type, uint16_t length = 0,
                                        uint8_t flags = 0, jet::schema::ColumnProperties properties = {}) {
    jet::schema::ColumnDef c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.flags = flags;
    if (type == jet::ColumnType::kText || type == jet::ColumnType::kMemo) c.extended_flags = 0x01;
    c.properties = std::move(properties);
    return c;
}

// A Text column of `bytes` (two per character) for AddColumn, allowing the empty text or not.
inline jet::schema::ColumnDef TextColumn(const std::string& name, uint16_t bytes,
                                         std::optional<bool> allow_zero_length) {
    jet::schema::ColumnProperties properties;
    properties.allow_zero_length = allow_zero_length;
    return NewColumn(name, jet::ColumnType::kText, bytes, 0, properties);
}

class NewTable {
 public:
    explicit NewTable(std::string name) { def_.name = std::move(name); }

    // A column in its stored form: `length` in bytes (0: the engine's for the type), `flags` as the
    // TDEF keeps them (0x01 makes a Text column fixed-length, 0x04 is an AutoNumber).
    NewTable& Column(const std::string& name, jet::ColumnType type, uint16_t length = 0, uint8_t flags = 0) {
        def_.columns.push_back(NewColumn(name, type, length, flags));
        def_.columns.back().column_id = static_cast<uint16_t>(def_.columns.size() - 1);
        return *this;
    }
    // An AutoNumber Long that is the table's primary key (index "PrimaryKey").
    NewTable& AutoId(const std::string& name) {
        Column(name, jet::ColumnType::kLong, 4, 0x04);
        return Index("PrimaryKey", {static_cast<uint16_t>(def_.columns.size() - 1)}, 0x89, 1);
    }
    NewTable& Long(const std::string& name) { return Column(name, jet::ColumnType::kLong, 4); }
    NewTable& Integer(const std::string& name) { return Column(name, jet::ColumnType::kInteger, 2); }
    NewTable& Byte(const std::string& name) { return Column(name, jet::ColumnType::kByte, 1); }
    NewTable& Boolean(const std::string& name) { return Column(name, jet::ColumnType::kBoolean, 1); }
    NewTable& Double(const std::string& name) { return Column(name, jet::ColumnType::kDouble, 8); }
    NewTable& Currency(const std::string& name) { return Column(name, jet::ColumnType::kCurrency, 8); }
    NewTable& DateTime(const std::string& name) { return Column(name, jet::ColumnType::kDateTime, 8); }
    NewTable& Text(const std::string& name, int32_t characters = 255) {
        return Column(name, jet::ColumnType::kText, static_cast<uint16_t>(2 * characters));
    }
    NewTable& Memo(const std::string& name) { return Column(name, jet::ColumnType::kMemo); }
    NewTable& Binary(const std::string& name, int32_t bytes = 255) {
        return Column(name, jet::ColumnType::kBinary, static_cast<uint16_t>(bytes));
    }
    NewTable& Ole(const std::string& name) { return Column(name, jet::ColumnType::kOle); }

    // Properties of the column added last.
    NewTable& Required(bool value = true) {
        Last().properties.required = value;
        return *this;
    }
    NewTable& AllowZeroLength(bool value = true) {
        Last().properties.allow_zero_length = value;
        return *this;
    }
    // The stored expression text, e.g. "0" or "\"\"".
    NewTable& Default(const std::string& expression) {
        Last().properties.default_value = expression;
        return *this;
    }
    NewTable& Properties(jet::schema::ColumnProperties p) {
        Last().properties = std::move(p);
        return *this;
    }

    // An index over columns by position, with the stored flags (0x01 unique, 0x08 required; 0x80 is
    // set by every Jet 4 engine) and type (1: the primary key).
    NewTable& Index(const std::string& name, std::vector<uint16_t> columns, uint8_t flags = 0x80,
                    uint8_t type = 0) {
        jet::schema::RealIndexDef r;
        for (uint16_t id : columns) r.columns.push_back({id, true});
        r.flags = flags;
        jet::schema::LogicalIndexDef l;
        l.name = name;
        l.real_index = static_cast<uint32_t>(def_.real_indexes.size());
        l.index_type = type;
        def_.real_indexes.push_back(r);
        def_.logical_indexes.push_back(l);
        return *this;
    }
    // An index over columns by name, named after them ("Name", "SectionEntry").
    NewTable& IndexOn(const std::string& column, bool unique = false) {
        return IndexOnColumns({column}, unique);
    }
    NewTable& IndexOn(std::initializer_list<std::string> columns, bool unique = false) {
        return IndexOnColumns(columns, unique);
    }

    const jet::schema::TableDefinition& def() const { return def_; }

 private:
    jet::schema::ColumnDef& Last() {
        if (!def_.columns.empty()) return def_.columns.back();
        ADD_FAILURE() << "NewTable " << def_.name << ": a property before any column";
        static jet::schema::ColumnDef nowhere;
        return nowhere;
    }
    NewTable& IndexOnColumns(const std::vector<std::string>& names, bool unique) {
        std::vector<uint16_t> positions;
        std::string joined;
        for (const std::string& name : names) {
            const jet::schema::ColumnDef* column = def_.FindColumn(name);
            if (column == nullptr) {
                ADD_FAILURE() << "NewTable " << def_.name << " has no column " << name;
                return *this;
            }
            positions.push_back(static_cast<uint16_t>(column - def_.columns.data()));
            joined += name;
        }
        return Index(joined, positions, static_cast<uint8_t>(0x80 | (unique ? 0x01 : 0x00)));
    }

    jet::schema::TableDefinition def_;
};

// The definition laid out as CreateTable lays out a new table, for the tests of the row and index
// layers that have no file behind them.
inline jet::schema::TableDefinition LaidOut(const NewTable& table) {
    jet::schema::TableDefinition def = table.def();
    jet::Status laid_out = jet::engine::PrepareNewTable(def);
    EXPECT_TRUE(laid_out.ok()) << laid_out.ToString();
    return def;
}

}  // namespace testlib
