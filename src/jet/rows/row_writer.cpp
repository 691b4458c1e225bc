/*
 * Encodes values into the row layout that the reader takes apart. The constructor derives the mask
 * size, the extent of the fixed area and the column behind each variable index; EncodeInto uses
 * them to lay down the fixed area, variable data, offset table and null mask in that order, with
 * AppendField producing the bytes of single values. Long-value columns arrive as finished field
 * bytes. PlaceLongFields can replace those in an encoded row as long as their sizes match, and
 * PadTo lengthens a row; both need a row laid out for the same table.
 */
#include "jet/rows/row_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "jet/rows/row_format.h"
#include "jet/rows/text_codec.h"
#include "jet/storage/byte_order.h"

namespace jet::rows {

namespace {

// Used for a value of the wrong kind and equally for one that is out of range or too long for its
// column.
Status WrongType(const schema::ColumnDef& column) {
    return Status::WithDescription(ErrorNumber::kInvalidOperation, "Data type conversion error.",
                                   "column " + column.name);
}

// A whole number for an integer column: integer kinds as they are (Currency by its value), reals
// rounded as the platform rounds (half to even).
std::optional<int64_t> WholeNumber(const Value& v) {
    if (v.kind() == Value::Kind::kCurrency) {
        // Currency counts ten-thousandths, and the division truncates toward zero, so the
        // remainder carries the sign and each sign has its own test. 25000 (2.5) gives q = 2,
        // which is even and stays 2; 35000 (3.5) gives q = 3, which is odd and becomes 4; -35000
        // becomes -4.
        int64_t q = v.integer() / 10000, r = v.integer() % 10000;
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        if (r < -5000 || (r == -5000 && (q & 1))) --q;
        return q;
    }
    if (Value::IsIntegerKind(v.kind())) return v.integer();
    // The bound lies just below 2^63 (about 9.223e18), so the cast cannot overflow. NaN and
    // infinities fall through to nullopt.
    if (Value::IsRealKind(v.kind()) && std::isfinite(v.real()) && std::fabs(v.real()) < 9.2e18) {
        return static_cast<int64_t>(std::nearbyint(v.real()));
    }
    return std::nullopt;
}

// Dates as days since 1899-12-30: 100-01-01 is day -657434 (its times count away from zero, down
// to -657434.99...), 9999-12-31 is day 2958465.
constexpr double kFirstDay = -657435.0;
constexpr double kDayAfterLast = 2958466.0;

// A fixed-length Text value: UTF-16 (never compressed, the field has its own size) padded with blanks
// to the whole field, as Jet stores it; appended to `out`.
Status AppendFixedText(const schema::ColumnDef& column, const Value& value, std::vector<uint8_t>* out) {
    if (value.kind() != Value::Kind::kText) return WrongType(column);
    // `out` may already hold the earlier part of a row, so lengths are measured from here.
    const size_t start = out->size();
    EncodeTextTo(value.text(), false, out);
    // Text that is too long is refused rather than cut.
    if (out->size() - start > column.length) return WrongType(column);
    // Adds whole two-byte blanks only. For "abc" in a 10-byte field, 6 bytes are there and two
    // blanks fill the rest.
    while (out->size() - start + 2 <= column.length) {
        out->push_back(' ');
        out->push_back(0);
    }
    return Status::OK();
}

// Writes the low N bytes by shifting, so the result does not depend on the machine's byte order.
// Negative numbers arrive in two's complement: -2 as a 16-bit value gives FE FF.
template <size_t N>
void AppendLe(uint64_t v, std::vector<uint8_t>* out) {
    uint8_t bytes[N];
    for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    out->insert(out->end(), bytes, bytes + N);
}

}  // namespace

Result<std::vector<uint8_t>> RowWriter::EncodeField(const schema::ColumnDef& column, const Value& value) {
    std::vector<uint8_t> out;
    JET_RETURN_IF_ERROR(AppendField(column, value, &out));
    return out;
}

// Appends the stored form of one value and leaves what is already in `out` alone. Null has no
// stored form, so callers filter it out first, as EncodeInto does. After an error some bytes of
// the refused value may remain at the end of `out`.
Status RowWriter::AppendField(const schema::ColumnDef& column, const Value& value,
                              std::vector<uint8_t>* out) {
    // The range is tested after rounding: for a Byte column 255.4 becomes 255 and fits, while
    // 255.5 becomes 256 and is refused.
    auto integer_of = [&](int64_t lo, int64_t hi) -> std::optional<int64_t> {
        auto n = WholeNumber(value);
        if (!n || *n < lo || *n > hi) return std::nullopt;
        return n;
    };
    switch (column.type) {
        case ColumnType::kBoolean:
            return Status::OK();  // the null-mask bit is the value
        case ColumnType::kByte: {
            auto n = integer_of(0, 255);
            if (!n) return WrongType(column);
            out->push_back(static_cast<uint8_t>(*n));
            return Status::OK();
        }
        case ColumnType::kInteger: {
            auto n = integer_of(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
            if (!n) return WrongType(column);
            AppendLe<2>(static_cast<uint16_t>(*n), out);
            return Status::OK();
        }
        case ColumnType::kLong: {
            auto n = integer_of(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            if (!n) return WrongType(column);
            AppendLe<4>(static_cast<uint32_t>(*n), out);
            return Status::OK();
        }
        case ColumnType::kCurrency: {
            // The stored number counts ten-thousandths, so 12.5 is written as 125000. A Currency
            // value already holds that count and passes unchanged.
            int64_t scaled;
            if (value.kind() == Value::Kind::kCurrency) {
                scaled = value.integer();
            } else if (Value::IsIntegerKind(value.kind())) {
                if (std::llabs(value.integer()) > std::numeric_limits<int64_t>::max() / 10000)
                    return WrongType(column);
                scaled = value.integer() * 10000;
            } else if (Value::IsRealKind(value.kind()) && std::isfinite(value.real()) &&
                       std::fabs(value.real()) < 9.2e14) {
                // The limit of 9.2e14 keeps the scaled number below 9.2e18, inside the range of
                // int64_t.
                scaled = static_cast<int64_t>(std::nearbyint(value.real() * 10000.0));
            } else {
                return WrongType(column);
            }
            AppendLe<8>(static_cast<uint64_t>(scaled), out);
            return Status::OK();
        }
        case ColumnType::kSingle:
        case ColumnType::kDouble:
        case ColumnType::kDateTime: {
            double d;
            if (Value::IsRealKind(value.kind()))
                d = value.real();
            else if (value.kind() == Value::Kind::kCurrency)
                d = static_cast<double>(value.integer()) / 10000.0;
            else if (Value::IsIntegerKind(value.kind()))
                d = static_cast<double>(value.integer());
            else
                return WrongType(column);
            // Written as a negated "inside" test so that NaN, for which both comparisons are
            // false, is refused as well.
            if (column.type == ColumnType::kDateTime && !(d > kFirstDay && d < kDayAfterLast)) {
                return WrongType(column);  // Jet's calendar runs from the year 100 to 9999
            }
            if (column.type == ColumnType::kSingle) {
                float f = static_cast<float>(d);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                AppendLe<4>(bits, out);
            } else {
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                AppendLe<8>(bits, out);
            }
            return Status::OK();
        }
        case ColumnType::kGuid:
            if (value.kind() != Value::Kind::kGuid && value.kind() != Value::Kind::kBinary)
                return WrongType(column);
            // Binary of exactly 16 bytes is accepted too and is taken to be in stored byte order
            // already.
            if (value.bytes().size() != row::kGuidSize) return WrongType(column);
            out->insert(out->end(), value.bytes().begin(), value.bytes().end());
            return Status::OK();
        case ColumnType::kNumeric: {
            if (value.kind() != Value::Kind::kNumeric) return WrongType(column);
            const Decimal& d = value.numeric();
            const size_t at = out->size();
            // The zero fill also sets the top word at p + 1, which stays zero because a Decimal
            // has only 96 bits; DecodeFixedValue rejects a field where it is not.
            out->resize(at + row::kNumericSize, 0);
            uint8_t* p = out->data() + at;
            p[0] = d.negative ? row::kNumericNegative : 0;
            // Sign byte, then four little-endian words, most significant first.
            storage::StoreU32(p + 5, d.magnitude[2]);
            storage::StoreU32(p + 9, d.magnitude[1]);
            storage::StoreU32(p + 13, d.magnitude[0]);
            return Status::OK();
        }
        case ColumnType::kText:
            // Only fixed-length Text is padded; variable Text shares the Memo path and may be
            // compressed if the column allows it.
            if (column.is_fixed()) return AppendFixedText(column, value, out);
            [[fallthrough]];
        case ColumnType::kMemo:
            if (value.kind() != Value::Kind::kText) return WrongType(column);
            EncodeTextTo(value.text(), column.compressible(), out);
            return Status::OK();
        case ColumnType::kBinary:
        case ColumnType::kOle:
            if (value.kind() != Value::Kind::kBinary && value.kind() != Value::Kind::kGuid)
                return WrongType(column);
            out->insert(out->end(), value.bytes().begin(), value.bytes().end());
            return Status::OK();
    }
    // Reached for column types that have no case above.
    return WrongType(column);
}

RowWriter::RowWriter(const schema::TableDefinition& table) : table_(table) {
    mask_size_ = (table.max_column_count + 7) / 8;
    // -1 marks a variable index that no column uses. It still gets an entry in the offset table,
    // as an empty range.
    by_variable_index_.assign(table.variable_column_count, -1);
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const schema::ColumnDef& c = table.columns[i];
        if (c.is_fixed()) {
            if (c.type != ColumnType::kBoolean) {
                // The furthest end of a fixed column, not the sum of lengths, so gaps between
                // columns are kept. A column at 0 of 4 bytes and one at 8 of 8 bytes give 16.
                // Booleans live in the null mask and take no room.
                fixed_size_ = std::max<size_t>(fixed_size_, static_cast<size_t>(c.fixed_offset) + c.length);
            }
        } else if (c.variable_index < by_variable_index_.size()) {
            by_variable_index_[c.variable_index] = static_cast<int>(i);
        }
        // A constructor has no status to return, so a bad layout is noted here and reported by
        // EncodeInto before it touches the mask.
        if (c.column_id / 8u >= mask_size_) layout_fits_ = false;
    }
    // Jet tables have at most 255 columns: the mask and the offsets have fixed room in Encode.
    if (mask_size_ > 32 || by_variable_index_.size() > 256) layout_fits_ = false;
}

Result<std::vector<uint8_t>> RowWriter::Encode(
    const std::vector<Value>& values,
    const std::vector<std::optional<std::vector<uint8_t>>>& long_fields) const {
    std::vector<uint8_t> row;
    JET_RETURN_IF_ERROR(EncodeInto(values, long_fields, &row));
    return row;
}

// values[i] and long_fields[i] belong to table.columns[i], and columns beyond the end of `values`
// are stored as Null. The old content of `out` is replaced but its buffer is reused; after an
// error it holds an unfinished row.
Status RowWriter::EncodeInto(const std::vector<Value>& values,
                             const std::vector<std::optional<std::vector<uint8_t>>>& long_fields,
                             std::vector<uint8_t>* out) const {
    const auto& columns = table_.columns;
    std::vector<uint8_t>& row = *out;
    // A table has at most 256 column ids, so the mask is at most 32 bytes.
    std::array<uint8_t, 32> mask{};
    if (!layout_fits_) {
        return Status::Error(ErrorNumber::kInvalidOperation,
                             "table " + table_.name + ": a column id lies outside the row's null mask");
    }
    // Zeroing the whole fixed area means that Null columns and gaps leave no bytes of an earlier
    // row behind.
    row.assign(row::kFixedArea + fixed_size_, 0);
    storage::StoreU16(row.data(), table_.max_column_count);
    auto set_bit = [&](uint16_t id) { mask[id / 8] |= static_cast<uint8_t>(1u << (id % 8)); };

    for (size_t i = 0; i < columns.size(); ++i) {
        const schema::ColumnDef& c = columns[i];
        if (!c.is_fixed() || i >= values.size()) continue;
        const Value& v = values[i];
        if (c.type == ColumnType::kBoolean) {
            if (!v.is_null()) {
                // The number is rounded first, so 0.4 is stored as false. Null and false both
                // leave the bit clear and cannot be told apart when read back.
                auto n = WholeNumber(v);
                if (!n) return WrongType(c);
                if (*n != 0) set_bit(c.column_id);
            }
            continue;
        }
        if (v.is_null()) continue;
        // The field is encoded past the fixed area, then moved into its place.
        const size_t end = row.size();
        JET_RETURN_IF_ERROR(AppendField(c, v, &row));
        const size_t length = row.size() - end;
        // The second test keeps the move below inside the fixed area.
        if (length > c.length || static_cast<size_t>(c.fixed_offset) + length > fixed_size_) {
            return WrongType(c);
        }
        std::memmove(row.data() + row::kFixedArea + c.fixed_offset, row.data() + end, length);
        // Drops the temporary copy, so the row again ends at the fixed area for the next column.
        row.resize(end);
        set_bit(c.column_id);
    }

    if (!by_variable_index_.empty()) {
        const size_t n = by_variable_index_.size();
        // The offsets go after the data, so the starts are kept apart until the data is in place.
        std::array<uint16_t, 256> starts{};
        for (size_t vi = 0; vi < n; ++vi) {
            // Recorded for Null and unused indexes too, because each start is also the end of the
            // column before. With 14 bytes of fixed area, a 5-byte column, a Null one and a 3-byte
            // one, the starts are 14, 19, 19 and the data ends at 22.
            starts[vi] = static_cast<uint16_t>(row.size());
            int i = by_variable_index_[vi];
            if (i < 0 || static_cast<size_t>(i) >= values.size() || values[i].is_null()) continue;
            const schema::ColumnDef& c = columns[i];
            if (c.is_long_value()) {
                // The field must have been prepared beforehand; the raw value is not written into
                // the row in its place.
                if (static_cast<size_t>(i) >= long_fields.size() || !long_fields[i]) return WrongType(c);
                row.insert(row.end(), long_fields[i]->begin(), long_fields[i]->end());
            } else {
                JET_RETURN_IF_ERROR(AppendField(c, values[i], &row));
            }
            set_bit(c.column_id);
            // Starts not reached stay zero, which does no harm since the row is already over the
            // limit and is refused at the end.
            if (row.size() > row::kMaxRowSize) break;  // reported below
        }
        size_t tail = row::kOffsetSize * (n + 1) + row::kVariableCountSize;
        size_t base = row.size();
        row.resize(base + tail);
        uint8_t* t = row.data() + base;
        storage::StoreU16(t, static_cast<uint16_t>(base));  // end of the variable data
        // For n = 3 the end marker is at t, the starts of columns 2, 1 and 0 are at t + 2, t + 4
        // and t + 6, and the count is at t + 8.
        for (size_t vi = 0; vi < n; ++vi) {
            // Offsets are stored last column first, just below the count.
            storage::StoreU16(t + row::kOffsetSize * (n - vi), starts[vi]);
        }
        storage::StoreU16(t + row::kOffsetSize * (n + 1), static_cast<uint16_t>(n));
    }
    row.insert(row.end(), mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(mask_size_));
    // Checked last so that the offset table and the mask count toward the limit.
    if (row.size() > row::kMaxRowSize) {
        return Status::WithDescription(ErrorNumber::kFieldTooSmall, "Record is too large.",
                                       "row of " + std::to_string(row.size()) + " bytes");
    }
    return Status::OK();
}

// Overwrites long-value fields inside an encoded row without moving anything, so each new field
// must be exactly as long as the one it replaces. Returns false, with the row unchanged, when a
// size differs, the offsets do not fit the row or the table has no variable columns. The null mask
// is left as it is.
bool RowWriter::PlaceLongFields(const std::vector<std::optional<std::vector<uint8_t>>>& long_fields,
                                std::vector<uint8_t>& row) const {
    const size_t n = by_variable_index_.size();
    const size_t tail = mask_size_ + row::kOffsetSize * (n + 1) + row::kVariableCountSize;
    if (n == 0 || row.size() < row::kFixedArea + tail) return false;
    const uint8_t* offsets = row.data() + row.size() - tail;  // the end of the variable data first
    // Offsets are stored last column first, just below the count; the data of variable index vi
    // runs to the start of vi + 1, the last one to the end marker.
    auto start_of = [&](size_t vi) {
        return vi == n ? storage::LoadU16(offsets) : storage::LoadU16(offsets + row::kOffsetSize * (n - vi));
    };
    // The first pass only checks and the second only copies, so a mismatch in a later column
    // cannot leave the row half changed.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t vi = 0; vi < n; ++vi) {
            const int i = by_variable_index_[vi];
            if (i < 0 || static_cast<size_t>(i) >= long_fields.size() || !long_fields[i]) continue;
            const size_t start = start_of(vi), stop = start_of(vi + 1);
            const std::vector<uint8_t>& field = *long_fields[i];
            if (pass == 0 && (start > stop || stop > row.size() - tail || stop - start != field.size()))
                return false;
            if (pass == 1)
                std::copy(field.begin(), field.end(), row.begin() + static_cast<std::ptrdiff_t>(start));
        }
    }
    return true;
}

// Puts zeros between the data and the trailer (offset table, count and mask), which must stay at
// the very end because readers locate it from there. Offsets count from the row's start and remain
// valid. A 30-byte row with a 9-byte trailer, padded to 40, gets ten zeros from offset 21. Longer
// rows are left alone.
void RowWriter::PadTo(std::vector<uint8_t>& row, size_t length) const {
    if (row.size() >= length) return;
    size_t n = by_variable_index_.size();
    size_t trailer = mask_size_ + (n > 0 ? row::kOffsetSize * (n + 1) + row::kVariableCountSize : 0);
    row.insert(row.end() - static_cast<std::ptrdiff_t>(trailer), length - row.size(), 0);
}

}  // namespace jet::rows
