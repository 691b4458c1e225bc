// jet/query/sort_keys.h
// The ORDER BY keys of a whole query result, row after row, in one store: each key is a kind, a
// number or a run of bytes in a shared buffer, so a result of many rows costs no allocation per row
// and the sort compares bytes in place. Keys order as SortValue does (sort_value.h): Null first,
// numbers by value, text by the General sort order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jet/query/sort_value.h"
#include "jet/value.h"

namespace jet::query {

class SortKeys {
 public:
    // Keys of `width` terms per row.
    explicit SortKeys(size_t width) : width_(width) {}
    size_t width() const { return width_; }
    void Reserve(size_t rows) { keys_.reserve(rows * width_); }
    // Appends the next key of the last row (terms in order, rows one after the other).
    void Add(const Value& value);
    // < 0, 0 or > 0: term `term` of row `a` against the same term of row `b`, ascending.
    int Compare(uint32_t a, uint32_t b, size_t term) const;
    // The rows in the order of their keys, term after term, each term descending where
    // `descending` says so; rows equal on every term keep the order they were added in.
    std::vector<uint32_t> Order(const std::vector<bool>& descending) const;

 private:
    struct Key {
        SortValue::Kind kind = SortValue::Kind::kNull;
        uint32_t length = 0;
        uint64_t offset = 0;  // of the bytes in bytes_
        // A number's value; for bytes, their first eight as a big-endian number (zeros past the
        // end), which orders most pairs of keys without reading bytes_.
        union {
            double number = 0;
            uint64_t prefix;
        };
    };
    size_t width_;
    std::vector<Key> keys_;
    std::string bytes_;
};

}  // namespace jet::query
