#include "jet/query/sort_keys.h"

#include <cstring>
#include <string_view>

namespace jet::query {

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
        key.prefix = 0;
        for (size_t i = 0; i < 8; ++i) {
            const uint64_t byte = i < key.length ? static_cast<uint8_t>(bytes_[before + i]) : 0;
            key.prefix |= byte << (56 - 8 * i);
        }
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

}  // namespace jet::query
