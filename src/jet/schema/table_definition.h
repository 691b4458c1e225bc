// jet/schema/table_definition.h
// A table's definition as the engine holds it in memory: what the TDEF pages say, decoded. The
// reader (tdef_reader) fills it from the file, the writer (tdef_writer) turns it back into TDEF pages,
// and rows, indexes and the dao layer work from it. Names are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/storage/row_pointer.h"
#include "jet/value.h"

namespace jet::schema {

// Definitions name their usage maps by row pointer; the type and its stored form belong to storage.
using storage::RowPointer;

// The column properties the product reads and writes; each absent when the blob has no such entry.
struct ColumnProperties {
    std::optional<bool> allow_zero_length;
    std::optional<bool> required;
    std::optional<std::string> default_value;  // the stored expression text, e.g. "0" or "\"\""
};

struct ColumnDef {
    std::string name;
    ColumnType type = ColumnType::kText;
    uint16_t column_id = 0;       // position in the row's null mask; survives deleted columns
    uint16_t variable_index = 0;  // index into the row's variable-offset table (variable columns)
    uint16_t fixed_offset = 0;    // offset inside the fixed area (fixed columns)
    uint16_t length = 0;          // bytes: Text(n) = 2n, Long = 4, Memo/OLE = 0
    uint8_t flags = 0;            // 0x01 fixed, 0x02 updatable, 0x04 AutoNumber Long, 0x40 AutoNumber GUID
    uint8_t extended_flags = 0;   // 0x01 Unicode compression allowed
    uint8_t precision = 0, scale = 0;  // Numeric
    // Text/Memo collation: LCID (0x0409 General) and version. A new column left at 0 takes the
    // database's default order when its table or the column is created.
    uint16_t sort_order = 0;
    uint8_t sort_version = 0;
    // Usage maps of a Memo/OLE column's long-value pages (owned, with free space).
    RowPointer lval_owned_map, lval_free_map;
    ColumnProperties properties;

    bool is_fixed() const { return (flags & 0x01) != 0; }
    bool is_auto_number() const { return (flags & 0x04) != 0; }
    // A GUID the engine fills in. Access files carry flag 0x40 on Text, Date, Currency and Integer
    // columns too, where it means nothing: there the column is an ordinary one.
    bool is_auto_guid() const { return (flags & 0x40) != 0 && type == ColumnType::kGuid; }
    bool is_long_value() const { return type == ColumnType::kMemo || type == ColumnType::kOle; }
    bool compressible() const { return (extended_flags & 0x01) != 0; }
    // Characters for Text, bytes otherwise (as DAO reports Size).
    int32_t size() const { return type == ColumnType::kText ? length / 2 : length; }
};

struct IndexColumn {
    uint16_t column_id = 0;
    bool ascending = true;
};

// An index-data block ("real index"): the B-tree several logical indexes may share.
struct RealIndexDef {
    uint32_t number = 0;  // position in the TDEF's list of real indexes
    std::vector<IndexColumn> columns;
    RowPointer usage_map;    // owned index pages
    uint32_t root_page = 0;  // never changes
    uint8_t flags = 0;       // 0x01 unique, 0x02 ignore nulls, 0x08 required, 0x80 always set
    uint32_t unique_entry_count = 0;
    bool unique() const { return (flags & 0x01) != 0; }
    bool ignore_nulls() const { return (flags & 0x02) != 0; }
    bool required() const { return (flags & 0x08) != 0; }
};

// A logical index: a name over a real index, with its kind.
struct LogicalIndexDef {
    std::string name;
    uint32_t number = 0;
    uint32_t real_index = 0;     // RealIndexDef::number
    uint8_t index_type = 0;      // 1 primary key, 2 foreign-key reference, 0 normal
    int32_t related_index = -1;  // foreign keys
    uint32_t related_table_page = 0;
    uint8_t related_table_type = 0, cascade_updates = 0, cascade_deletes = 0;
    bool primary_key() const { return index_type == 1; }
    bool foreign_key() const { return index_type == 2; }
};

struct TableDefinition {
    std::string name;
    uint32_t tdef_page = 0;            // first TDEF page; the table's identity in the catalog
    std::vector<uint32_t> tdef_pages;  // every page of the definition, first one first
    bool system = false;               // TDEF byte 0x28 == 0x53
    uint32_t row_count = 0;            // as stored (may be stale in Access system tables)
    int32_t last_auto_number = 0;      // TDEF 0x14: the last AutoNumber handed out
    int32_t auto_number_increment = 1;
    uint16_t max_column_count = 0;  // next column id
    uint16_t variable_column_count = 0;
    RowPointer owned_pages_map, free_space_map;
    std::vector<ColumnDef> columns;  // in display order (as the TDEF lists them)
    std::vector<RealIndexDef> real_indexes;
    std::vector<LogicalIndexDef> logical_indexes;
    std::vector<uint8_t> raw;  // the logical TDEF buffer as read, for bytes we keep unchanged

    // The column of that name, compared without regard to case (ASCII and Latin-1), or nullptr.
    const ColumnDef* FindColumn(const std::string& name) const;
    const ColumnDef* FindColumnById(uint16_t column_id) const;
};

}  // namespace jet::schema
