// jet/rows/row_reader.h
// Decodes one stored row (layout in row_format.h) into values in the table's column order, reading
// long values through the page file. Every offset is checked against the row; damage gives
// kUnrecognizedFormat naming the row's page, never a read outside the row. The reader is built once
// per table and scan (it precomputes each column's place) and reuses its buffers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/page_file.h"
#include "jet/value.h"

namespace jet::rows {

class RowReader {
 public:
    // Reads every column of the table. REQUIRES: `file` outlives the reader.
    RowReader(const storage::PageFile& file, const schema::TableDefinition& table);
    // Reads only the columns at these positions of table.columns, in this order (lookups that need
    // a few columns skip decoding, and reading the long values of, the others).
    RowReader(const storage::PageFile& file, const schema::TableDefinition& table,
              std::span<const size_t> column_positions);

    // Decodes `row` (bytes of one live, not relocated slot on page `page`) into `out`, one value per
    // column read (resized as needed; existing strings are reused).
    Status Decode(std::span<const uint8_t> row, uint32_t page, std::vector<Value>* out);

    // Whether this reader reads every column of `table` (or exactly the columns at these positions)
    // as the table defines them now: a reader kept between reads is used again only then.
    bool Reads(const schema::TableDefinition& table) const;
    bool Reads(const schema::TableDefinition& table, std::span<const size_t> column_positions) const;

 private:
    struct Plan {
        ColumnType type;
        uint16_t id;
        uint16_t variable_index;
        uint16_t fixed_offset;
        uint16_t length;
        bool fixed;
        uint8_t scale;
        bool operator==(const Plan&) const = default;
    };
    Status DecodeValue(const Plan& plan, std::span<const uint8_t> field, uint32_t page, Value* out);

    const storage::PageFile& file_;
    std::vector<Plan> plans_;
    std::vector<uint8_t> long_value_;
};

// Decodes a fixed-size value of `type` from exactly its stored bytes (shared with index checks).
// Returns false when `bytes` is too short for the type.
bool DecodeFixedValue(ColumnType type, std::span<const uint8_t> bytes, uint8_t scale, Value* out);

}  // namespace jet::rows
