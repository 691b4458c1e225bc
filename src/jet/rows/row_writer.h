// jet/rows/row_writer.h
// Encodes one row of a table (layout in row_format.h): the column count, the whole fixed area (Null
// columns keep their place), the variable data in variable-index order, the offsets last column
// first, the variable count and the null mask. Long values arrive already written: the caller hands
// in each Memo/OLE column's field bytes (descriptor and any inline data, lval_writer.h).
// The encoder checks what the row layout itself demands (types, fixed sizes, the 4060-byte limit);
// the column rules users see (length, Required, AllowZeroLength) are in row_writer_rules.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet::rows {

class RowWriter {
 public:
    // REQUIRES: `table` outlives the writer.
    explicit RowWriter(const schema::TableDefinition& table);

    // The row's bytes. `values` in table column order; `long_fields[i]` holds column i's field bytes
    // when it is a non-Null Memo/OLE column. A value that does not fit its column type is
    // kInvalidOperation naming the column; a row over 4060 bytes is kFieldTooSmall (3163); a table
    // with more columns than Jet allows, or a column id outside its null mask, is kInvalidOperation.
    Result<std::vector<uint8_t>> Encode(
        const std::vector<Value>& values,
        const std::vector<std::optional<std::vector<uint8_t>>>& long_fields) const;

    // The same into `row` (its old contents replaced, its capacity reused). On failure `row` holds
    // nothing of use.
    Status EncodeInto(const std::vector<Value>& values,
                      const std::vector<std::optional<std::vector<uint8_t>>>& long_fields,
                      std::vector<uint8_t>* row) const;

    // Puts the field bytes of the long-value columns into `row`, which this writer encoded from the
    // same values with stand-ins in their place (a row's size is checked before its long values are
    // written, and the long values' fields are those stand-ins' sizes). Returns false, leaving `row`
    // as it was, when any field's size is not its stand-in's: the row must then be encoded again.
    bool PlaceLongFields(const std::vector<std::optional<std::vector<uint8_t>>>& long_fields,
                         std::vector<uint8_t>& row) const;

    // Pads an encoded row to `length` bytes (zeros between the variable data and its end marker, as
    // an in-place update keeps the row's slot). REQUIRES: row.size() <= length.
    void PadTo(std::vector<uint8_t>& row, size_t length) const;

    // The stored bytes of a non-Null value of a Text, Binary or fixed column (Text encoded,
    // compressed where the column allows it; fixed-length Text padded with blanks). A date outside
    // the years 100 to 9999 is kInvalidOperation like any value its column cannot hold; other errors
    // as for Encode.
    static Result<std::vector<uint8_t>> EncodeField(const schema::ColumnDef& column, const Value& value);
    // The same, appended to `out`; on failure `out` may hold part of the field.
    static Status AppendField(const schema::ColumnDef& column, const Value& value, std::vector<uint8_t>* out);

 private:
    const schema::TableDefinition& table_;
    size_t fixed_size_ = 0;
    size_t mask_size_ = 0;
    std::vector<int> by_variable_index_;  // column position for each variable index, -1 for a gap
    bool layout_fits_ = true;             // every column id within the mask, at most 256 columns
};

}  // namespace jet::rows
