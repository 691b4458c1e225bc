/*
 * Turns stored row bytes into values by following per-column plans copied from the table
 * definition when the reader is built. Decode takes the column count from the front of the row and
 * the null mask from its back, then finds each planned field in the fixed area or through the
 * offset table. DecodeValue converts that field by type and fetches Memo and OLE data through the
 * page file. The long-value buffer belongs to the reader and is overwritten as fields are decoded,
 * so two Decode calls must not run on one reader at the same time.
 */
#include "jet/rows/row_reader.h"

#include <string>

#include "jet/rows/lval_reader.h"
#include "jet/rows/row_format.h"
#include "jet/rows/text_codec.h"
#include "jet/storage/byte_order.h"

namespace jet::rows {

using storage::LoadU16;

namespace {

// A template because Plan is a private type of RowReader: this function cannot name it, but the
// member functions can pass it in.
template <typename Plan>
Plan MakePlan(const schema::ColumnDef& c) {
    // The values are matched to Plan's fields by position, so the order here must follow the
    // struct; several fields are uint16_t, and swapping two of them would still compile.
    return Plan{c.type, c.column_id, c.variable_index, c.fixed_offset, c.length, c.is_fixed(), c.scale};
}

// Text and bytes go into the buffer the value already holds: scans and record sets decode the same
// columns over and over into the same row.
void SetText(std::span<const uint8_t> stored, Value* out) {
    if (out->kind() != Value::Kind::kText) {
        *out = Value::Text(DecodeText(stored));
        return;
    }
    // Refilled where it is: the value stays text, its string keeps its buffer, and nothing moves.
    std::string& s = const_cast<std::string&>(out->text());
    s.clear();
    DecodeTextTo(stored, &s);
}

void SetBinary(std::span<const uint8_t> stored, Value* out) {
    if (out->kind() != Value::Kind::kBinary) {
        *out = Value::Binary(std::vector<uint8_t>(stored.begin(), stored.end()));
        return;
    }
    // As in SetText, the vector's buffer is kept, so a column that stays binary from row to row
    // allocates only when a longer value comes.
    const_cast<std::vector<uint8_t>&>(out->bytes()).assign(stored.begin(), stored.end());
}

}  // namespace

RowReader::RowReader(const storage::PageFile& file, const schema::TableDefinition& table) : file_(file) {
    plans_.reserve(table.columns.size());
    for (const schema::ColumnDef& c : table.columns) plans_.push_back(MakePlan<Plan>(c));
}

RowReader::RowReader(const storage::PageFile& file, const schema::TableDefinition& table,
                     std::span<const size_t> column_positions)
    : file_(file) {
    plans_.reserve(column_positions.size());
    // A position outside table.columns throws here, while Reads answers false for one.
    for (size_t k : column_positions) plans_.push_back(MakePlan<Plan>(table.columns.at(k)));
}

// Builds fresh plans from the table and compares them with the kept ones. A change of type, place,
// length or scale makes the answer false; a renamed column does not, since the plan holds no name.
bool RowReader::Reads(const schema::TableDefinition& table) const {
    if (plans_.size() != table.columns.size()) return false;
    for (size_t k = 0; k < plans_.size(); ++k)
        if (!(plans_[k] == MakePlan<Plan>(table.columns[k]))) return false;
    return true;
}

bool RowReader::Reads(const schema::TableDefinition& table, std::span<const size_t> column_positions) const {
    if (plans_.size() != column_positions.size()) return false;
    // The order counts too: the same columns listed in another order do not match, because Decode
    // fills its output in plan order.
    for (size_t k = 0; k < plans_.size(); ++k) {
        if (column_positions[k] >= table.columns.size() ||
            !(plans_[k] == MakePlan<Plan>(table.columns[column_positions[k]])))
            return false;
    }
    return true;
}

// False also covers a type not listed here and a Numeric whose top word is in use; DecodeValue
// sorts these cases out afterwards. `out` is written only on success.
bool DecodeFixedValue(ColumnType type, std::span<const uint8_t> bytes, uint8_t scale, Value* out) {
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    switch (type) {
        case ColumnType::kByte:
            if (n < 1) return false;
            *out = Value::Byte(p[0]);
            return true;
        case ColumnType::kInteger:
            if (n < 2) return false;
            *out = Value::Integer(storage::LoadI16(p));
            return true;
        case ColumnType::kLong:
            if (n < 4) return false;
            *out = Value::Long(storage::LoadI32(p));
            return true;
        case ColumnType::kCurrency:
            if (n < 8) return false;
            *out = Value::Currency(storage::LoadI64(p));
            return true;
        case ColumnType::kSingle:
            if (n < 4) return false;
            *out = Value::Single(storage::LoadF32(p));
            return true;
        case ColumnType::kDouble:
            if (n < 8) return false;
            *out = Value::Double(storage::LoadF64(p));
            return true;
        case ColumnType::kDateTime:
            if (n < 8) return false;
            *out = Value::DateTime(storage::LoadF64(p));
            return true;
        case ColumnType::kGuid: {
            if (n < row::kGuidSize) return false;
            std::array<uint8_t, 16> g;
            std::copy(p, p + 16, g.begin());
            *out = Value::Guid(g);
            return true;
        }
        case ColumnType::kNumeric: {
            // Sign byte, then four little-endian words, most significant first.
            if (n < row::kNumericSize) return false;
            // The scale comes from the column, not from the field. With sign byte 0x80, words 0,
            // 0, 0, 12345 and scale 2, the value is -123.45: the last word is the lowest and lands
            // in magnitude[0].
            Decimal d;
            d.negative = (p[0] & row::kNumericNegative) != 0;
            if (storage::LoadU32(p + 1) != 0) return false;  // more than 96 bits
            d.magnitude[2] = storage::LoadU32(p + 5);
            d.magnitude[1] = storage::LoadU32(p + 9);
            d.magnitude[0] = storage::LoadU32(p + 13);
            d.scale = scale;
            *out = Value::Numeric(d);
            return true;
        }
        default:
            return false;
    }
}

Status RowReader::DecodeValue(const Plan& plan, std::span<const uint8_t> field, uint32_t page, Value* out) {
    switch (plan.type) {
        case ColumnType::kText:
            SetText(field, out);
            return Status::OK();
        case ColumnType::kBinary:
            SetBinary(field, out);
            return Status::OK();
        case ColumnType::kMemo:
            // Memo and OLE fields share long_value_ as scratch space; its content must be copied
            // into the value before the next long value is read.
            JET_RETURN_IF_ERROR(ReadLongValue(file_, field, page, &long_value_));
            SetText(long_value_, out);
            return Status::OK();
        case ColumnType::kOle:
            JET_RETURN_IF_ERROR(ReadLongValue(file_, field, page, &long_value_));
            SetBinary(long_value_, out);
            return Status::OK();
        case ColumnType::kBoolean:
            return Status::OK();  // decided by the null mask
        default:
            // Decoding is tried first and a failure is explained afterwards: a Numeric with all
            // its bytes can only have failed on its top word, uninterpreted types are kept raw,
            // and what remains was too short.
            if (DecodeFixedValue(plan.type, field, plan.scale, out)) return Status::OK();
            if (plan.type == ColumnType::kNumeric && field.size() >= row::kNumericSize) {
                return Status::Corrupt(page, "decimal value beyond 96 bits");
            }
            if (static_cast<uint8_t>(plan.type) >= 0x11 || static_cast<uint8_t>(plan.type) == 0 ||
                static_cast<uint8_t>(plan.type) == 0x0D || static_cast<uint8_t>(plan.type) == 0x0E) {
                // Types the engine does not interpret (seen in Access's own system tables): kept as bytes.
                *out = Value::Binary(std::vector<uint8_t>(field.begin(), field.end()));
                return Status::OK();
            }
            return Status::Corrupt(
                page, "value of " + std::to_string(field.size()) + " bytes too short for its type");
    }
}

// Values are written column by column, so after an error `out` can mix values of this row with
// those of the row decoded before it.
Status RowReader::Decode(std::span<const uint8_t> row, uint32_t page, std::vector<Value>* out) {
    out->resize(plans_.size());
    const uint8_t* r = row.data();
    size_t size = row.size();
    if (size < 2) return Status::Corrupt(page, "row of " + std::to_string(size) + " bytes");
    uint16_t column_count = LoadU16(r + row::kColumnCount);
    // The count is the row's own, not the table's, so older rows keep their shorter mask. Ten
    // columns take (10 + 7) / 8 = 2 bytes.
    size_t mask_size = (static_cast<size_t>(column_count) + 7) / 8;
    if (size < 2 + mask_size) return Status::Corrupt(page, "row shorter than its null mask");
    const uint8_t* mask = r + size - mask_size;
    size_t body_end = size - mask_size;  // fixed and variable data lie below this

    // The variable section is read on first need: rows of tables without variable columns have none.
    bool variable_read = false;
    size_t variable_count = 0;
    size_t offsets_end = 0;  // position of the n field
    // Finds the bytes of one variable column. With n = 2 and the count at offset 30, the table
    // starts at 24: column 0 starts where the word at 28 says, column 1 where the word at 26 says,
    // and the word at 24 ends the data. A column therefore ends where the next one starts.
    auto variable_field = [&](uint16_t index, std::span<const uint8_t>* field, bool* absent) -> Status {
        if (!variable_read) {
            if (body_end < 2 + row::kVariableCountSize)
                return Status::Corrupt(page, "row too short for its variable columns");
            offsets_end = body_end - row::kVariableCountSize;
            variable_count = LoadU16(r + offsets_end);
            // Must come before the subtractions below, which are unsigned and would wrap if the
            // table were larger than the row.
            if (offsets_end < 2 + row::kOffsetSize * (variable_count + 1)) {
                return Status::Corrupt(page, "variable offset table of the row overruns it");
            }
            variable_read = true;
        }
        if (index >= variable_count) {
            *absent = true;
            return Status::OK();
        }
        size_t table_start = offsets_end - row::kOffsetSize * (variable_count + 1);
        size_t start = LoadU16(r + offsets_end - row::kOffsetSize * (index + 1u));
        size_t end = LoadU16(r + offsets_end - row::kOffsetSize * (index + 2u));
        // Equal offsets are valid and give an empty field. A start below 2 would fall into the
        // column count, and an end past table_start into the offsets.
        if (start < 2 || start > end || end > table_start) {
            return Status::Corrupt(page, "variable column " + std::to_string(index) + " has bad offsets " +
                                             std::to_string(start) + ".." + std::to_string(end));
        }
        *field = std::span<const uint8_t>(r + start, end - start);
        *absent = false;
        return Status::OK();
    };

    for (size_t k = 0; k < plans_.size(); ++k) {
        const Plan& plan = plans_[k];
        Value& value = (*out)[k];
        // The id is compared first so that the mask is not read past its end. Id 10 tests bit 2 of
        // mask[1].
        bool present = plan.id < column_count && (mask[plan.id / 8] & (1u << (plan.id % 8))) != 0;
        // Booleans are settled before the null test, so they come out true or false but not Null.
        if (plan.type == ColumnType::kBoolean) {
            value = Value::Boolean(present);  // rows older than the column read false
            continue;
        }
        if (!present) {
            value = Value();
            continue;
        }
        std::span<const uint8_t> field;
        if (plan.fixed) {
            size_t start = row::kFixedArea + plan.fixed_offset;
            // The sum is made in size_t, so two large 16-bit numbers cannot wrap and slip past the
            // check.
            if (start + plan.length > body_end) {
                return Status::Corrupt(
                    page, "fixed column at " + std::to_string(plan.fixed_offset) + " outside the row");
            }
            field = std::span<const uint8_t>(r + start, plan.length);
        } else {
            bool absent = false;
            JET_RETURN_IF_ERROR(variable_field(plan.variable_index, &field, &absent));
            if (absent) {
                value = Value();
                continue;
            }
        }
        JET_RETURN_IF_ERROR(DecodeValue(plan, field, page, &value));
    }
    return Status::OK();
}

}  // namespace jet::rows
