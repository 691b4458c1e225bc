// jet/dao/kept_values.h
// Values of some columns of a query result's rows, kept from the scan that answered the query so
// that walking the result does not read those rows again. One store for the whole result: numbers
// in place, texts and bytes in a shared buffer; no Value or string per value. Internal to dao.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jet/dao/variant.h"
#include "jet/value.h"

namespace jet::dao {

class KeptValues {
 public:
    // Rows of `width` values each.
    explicit KeptValues(size_t width) : width_(width) {}
    size_t width() const { return width_; }
    void Reserve(size_t rows) { cells_.reserve(rows * width_); }
    // Appends the next value of the last row (columns in order, rows one after the other).
    void Add(const Value& value);
    // Sets `into` to the value of `column` in `row`, reusing the text buffer `into` has.
    void Get(size_t row, size_t column, Variant& into) const;

 private:
    struct Cell {
        uint64_t bits = 0;  // an integer, a double's bits, or the offset of the bytes in bytes_
        uint32_t length = 0;
        Value::Kind kind = Value::Kind::kNull;
    };
    size_t width_;
    std::vector<Cell> cells_;
    std::string bytes_;
};

}  // namespace jet::dao
