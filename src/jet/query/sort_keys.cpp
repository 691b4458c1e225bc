#include "jet/query/sort_keys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>

namespace jet::query {
namespace {

// The bits of a number as an unsigned integer that orders as the numbers do (-0 as 0).
uint64_t OrderedBits(double number) {
    if (number == 0) number = 0;
    const auto bits = std::bit_cast<uint64_t>(number);
    return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// The first eight of `length` bytes at `offset` as a big-endian number, zeros past their end.
uint64_t BigEndianPrefix(const std::string& bytes, size_t offset, size_t length) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i) {
        const uint64_t byte = i < length ? static_cast<uint8_t>(bytes[offset + i]) : 0;
        prefix |= byte << (56 - 8 * i);
    }
    return prefix;
}

}  // namespace

void SortKeys::Add(const Value& value) {
    Key key;
    const size_t before = bytes_.size();
    double number = 0;
    key.kind = AppendSortKey(value, bytes_, number);
    key.offset = before;
    key.length = static_cast<uint32_t>(bytes_.size() - before);
    if (key.kind == SortValue::Kind::kNumber) {
        key.number = number;
    } else {
        key.prefix = BigEndianPrefix(bytes_, before, key.length);
    }
    keys_.push_back(key);
}

int SortKeys::Compare(uint32_t a, uint32_t b, size_t term) const {
    const Key& x = keys_[static_cast<size_t>(a) * width_ + term];
    const Key& y = keys_[static_cast<size_t>(b) * width_ + term];
    if (x.kind != y.kind) return x.kind < y.kind ? -1 : 1;
    if (x.kind == SortValue::Kind::kNumber) return x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
    if (x.kind == SortValue::Kind::kNull) return 0;
    // Keys whose first eight bytes differ are ordered by them (a shorter key's zeros sort first,
    // as its end does); equal ones, which may still differ in length, by the bytes themselves.
    if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
    const std::string_view p(bytes_.data() + x.offset, x.length), q(bytes_.data() + y.offset, y.length);
    const int c = p.compare(q);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::vector<uint32_t> SortKeys::Order(const std::vector<bool>& descending) const {
    const size_t rows = width_ == 0 ? 0 : keys_.size() / width_;
    // Each row's first term made one number and a kind that order as the term does (descending
    // ones turned round), so that most pairs are told apart without reading keys_.
    struct Lead {
        uint64_t major;
        uint32_t row;
        uint32_t kind;
    };
    std::vector<Lead> leads(rows);
    const bool first_down = !descending.empty() && descending[0];
    bool plain = true;  // no number that compares with nothing (NaN)
    // Bytes every key of the first term begins with (names of one project often share their first
    // letters) tell no two rows apart: the eight bytes after them do.
    size_t common = SIZE_MAX;
    std::string_view first_bytes;
    for (size_t row = 0; row < rows && common != 0; ++row) {
        const Key& key = keys_[row * width_];
        if (key.kind != SortValue::Kind::kText && key.kind != SortValue::Kind::kBytes) continue;
        const std::string_view bytes(bytes_.data() + key.offset, key.length);
        if (common == SIZE_MAX) {
            first_bytes = bytes;
            common = bytes.size();
            continue;
        }
        common = static_cast<size_t>(
            std::mismatch(bytes.begin(),
                          bytes.begin() + static_cast<std::ptrdiff_t>(std::min(common, bytes.size())),
                          first_bytes.begin())
                .first -
            bytes.begin());
    }
    if (common == SIZE_MAX) common = 0;
    for (size_t row = 0; row < rows; ++row) {
        const Key& key = keys_[row * width_];
        uint64_t major = 0;
        if (key.kind == SortValue::Kind::kNumber) {
            if (std::isnan(key.number)) plain = false;
            major = OrderedBits(key.number);
        } else if (key.kind != SortValue::Kind::kNull) {
            major =
                common == 0 ? key.prefix : BigEndianPrefix(bytes_, key.offset + common, key.length - common);
        }
        auto kind = static_cast<uint32_t>(key.kind);
        if (first_down) {
            major = ~major;
            kind = ~kind;
        }
        leads[row] = Lead{major, static_cast<uint32_t>(row), kind};
    }
    auto compare = [&](uint32_t a, uint32_t b) {
        for (size_t term = 0; term < width_; ++term) {
            const int c = Compare(a, b, term);
            if (c != 0) return term < descending.size() && descending[term] ? -c : c;
        }
        return 0;
    };
    std::vector<uint32_t> order(rows);
    if (!plain) {  // the leads would order a NaN; the keys, pair by pair, as they always have
        std::iota(order.begin(), order.end(), uint32_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
        return order;
    }
    // A merge sort: the rows of a table often come close to the order asked for.
    std::stable_sort(leads.begin(), leads.end(), [&](const Lead& x, const Lead& y) {
        if (x.kind != y.kind) return x.kind < y.kind;
        if (x.major != y.major) return x.major < y.major;
        // Equal leads: the rest of the first term's bytes, the other terms, then the row's place.
        const int c = compare(x.row, y.row);
        return c != 0 ? c < 0 : x.row < y.row;
    });
    for (size_t i = 0; i < rows; ++i) order[i] = leads[i].row;
    return order;
}

}  // namespace jet::query
