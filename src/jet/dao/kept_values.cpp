/*
 * Packs values into fixed-size cells plus one shared byte buffer, and rebuilds them on request.
 * Add and Get each switch on the value's kind and must agree on how that kind is encoded, so a
 * change to one needs the matching change in the other. Nothing marks where a row ends: the caller
 * has to add exactly width_ values per row, Nulls included, or later rows shift.
 */
#include "jet/dao/kept_values.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace jet::dao {

void KeptValues::Add(const Value& value) {
    Cell cell;
    cell.kind = value.kind();
    auto keep_bytes = [&](const void* data, size_t size) {
        // The offset is taken before the append: with 10 bytes held, a 3-byte text gets bits 10
        // and length 3, and the buffer grows to 13.
        cell.bits = bytes_.size();
        cell.length = static_cast<uint32_t>(size);
        bytes_.append(static_cast<const char*>(data), size);
    };
    switch (value.kind()) {
        case Value::Kind::kNull:
            break;
        case Value::Kind::kBoolean:
        case Value::Kind::kByte:
        case Value::Kind::kInteger:
        case Value::Kind::kLong:
        case Value::Kind::kCurrency:
            // Negative numbers survive the unsigned cell: -1 is stored with all 64 bits set and
            // Get's cast to int64_t gives -1 again.
            cell.bits = static_cast<uint64_t>(value.integer());
            break;
        case Value::Kind::kSingle:
        case Value::Kind::kDouble:
        case Value::Kind::kDateTime: {
            const double real = value.real();
            // Copies the bit pattern, not the number, so fractions are kept. A single is held
            // widened to double, and narrowing it back gives the same value.
            std::memcpy(&cell.bits, &real, sizeof real);
            break;
        }
        case Value::Kind::kText:
            keep_bytes(value.text().data(), value.text().size());
            break;
        case Value::Kind::kBinary:
        case Value::Kind::kGuid:
            keep_bytes(value.bytes().data(), value.bytes().size());
            break;
        case Value::Kind::kNumeric: {
            const Decimal& d = value.numeric();
            // Keeps the object's raw bytes, which is valid only while Decimal is trivially
            // copyable; a member owning memory would break it.
            keep_bytes(&d, sizeof d);
            break;
        }
    }
    cells_.push_back(cell);
}

void KeptValues::Get(size_t row, size_t column, Variant& into) const {
    // With a width of 3, row 2 and column 1 give cell 7. The indexes are not checked, so both must
    // be in range.
    const Cell& cell = cells_[row * width_ + column];
    // Only texts, bytes and decimals have their bits an offset in bytes_.
    const bool in_bytes = cell.kind == Value::Kind::kText || cell.kind == Value::Kind::kBinary ||
                          cell.kind == Value::Kind::kGuid || cell.kind == Value::Kind::kNumeric;
    // Cells hold offsets, not pointers, because the buffer may move as it grows; the address is
    // worked out afresh on each call.
    const char* bytes = in_bytes ? bytes_.data() + cell.bits : nullptr;
    double real = 0;
    if (Value::IsRealKind(cell.kind)) std::memcpy(&real, &cell.bits, sizeof real);
    const auto integer = static_cast<int64_t>(cell.bits);
    switch (cell.kind) {
        case Value::Kind::kNull:
            into = Variant();
            return;
        case Value::Kind::kText:
            into.AssignText(std::string_view(bytes, cell.length));
            return;
        case Value::Kind::kBoolean:
            into = Variant(Value::Boolean(integer != 0));
            return;
        case Value::Kind::kByte:
            into = Variant(Value::Byte(static_cast<uint8_t>(integer)));
            return;
        case Value::Kind::kInteger:
            into = Variant(Value::Integer(static_cast<int16_t>(integer)));
            return;
        case Value::Kind::kLong:
            into = Variant(Value::Long(static_cast<int32_t>(integer)));
            return;
        case Value::Kind::kCurrency:
            into = Variant(Value::Currency(integer));
            return;
        case Value::Kind::kSingle:
            into = Variant(Value::Single(static_cast<float>(real)));
            return;
        case Value::Kind::kDouble:
            into = Variant(Value::Double(real));
            return;
        case Value::Kind::kDateTime:
            into = Variant(Value::DateTime(real));
            return;
        case Value::Kind::kBinary:
            into = Variant(Value::Binary(std::vector<uint8_t>(bytes, bytes + cell.length)));
            return;
        case Value::Kind::kGuid: {
            std::array<uint8_t, 16> guid{};
            // A shorter value leaves the remaining bytes zero, and a longer one is cut at 16.
            std::memcpy(guid.data(), bytes, std::min<size_t>(cell.length, guid.size()));
            into = Variant(Value::Guid(guid));
            return;
        }
        case Value::Kind::kNumeric: {
            Decimal d;
            // Copied out, not read in place, since an offset in bytes_ need not be aligned for a
            // Decimal.
            std::memcpy(&d, bytes, sizeof d);
            into = Variant(Value::Numeric(d));
            return;
        }
    }
}

}  // namespace jet::dao
