// jet/dao/variant.h
// The value of a field as DAO hands it out: Null or one typed value, with the platform's conversion
// rules. A number reads as text in decimal, numeric text reads as a number, and Null read as anything
// but a Variant is error 94 ("Invalid use of Null"). Wraps the engine's jet::Value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jet/value.h"

namespace jet::dao {

class Variant {
 public:
    Variant() = default;  // Null
    explicit Variant(jet::Value value) : value_(std::move(value)) {}
    static Variant Null() { return Variant(); }
    // Literals: Variant("abc") is Text, Variant(5) a Long, Variant(true) a Boolean, Variant(1.5) a Double.
    Variant(const char* utf8) : value_(jet::Value::Text(utf8)) {}               // NOLINT
    Variant(const std::string& utf8) : value_(jet::Value::Text(utf8)) {}        // NOLINT
    Variant(std::string&& utf8) : value_(jet::Value::Text(std::move(utf8))) {}  // NOLINT: takes the text
    Variant(int32_t v) : value_(jet::Value::Long(v)) {}                         // NOLINT
    Variant(bool v) : value_(jet::Value::Boolean(v)) {}                         // NOLINT
    Variant(double v) : value_(jet::Value::Double(v)) {}                        // NOLINT

    bool IsNull() const { return value_.is_null(); }
    jet::Value::Kind Kind() const { return value_.kind(); }
    const jet::Value& value() const { return value_; }
    // Takes `v` in place, reusing this Variant's text buffer where it has room.
    void Assign(const jet::Value& v) { value_ = v; }
    // Exchanges the value with `v`: a reader that fills values row after row keeps both buffers.
    void Swap(jet::Value& v) { std::swap(value_, v); }
    // Makes this a Text, reusing its text buffer.
    void AssignText(std::string_view utf8) { value_.SetText(utf8); }

    // Conversions; each throws jet::dao::Error 94 on Null and 13 ("Type mismatch") where none exists.
    std::string AsText() const;  // numbers in decimal, booleans "True"/"False"
    int32_t AsLong() const;      // rounds like CLng; error 6 ("Overflow") out of range
    double AsDouble() const;
    bool AsBoolean() const;  // non-zero numbers are True

    // Same type and value (Null equals Null).
    bool operator==(const Variant& other) const { return value_ == other.value_; }
    bool operator!=(const Variant& other) const { return !(*this == other); }
    // For diagnostics: Null, 5, 'text', ...
    std::string DebugString() const;

 private:
    jet::Value value_;
};

}  // namespace jet::dao
