// jet/dao/variant.h
// The value of a field as DAO hands it out: Null or one typed value, with the platform's conversion
// rules. A number reads as text in decimal, numeric text reads as a number, and Null read as anything
// but a Variant is error 94 ("Invalid use of Null"). Wraps the engine's jet::Value.
//
// A Variant can also be Empty, as a Variant of the language run time is before anything is assigned
// to it: a procedure's result that was never set. Empty is not Null: it reads as "", 0 and False,
// and it equals only Empty. The engine stores no such value, so value() and Kind() of an Empty are
// those of Null, and a field given Empty is set to Null.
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
    Variant() = default;  // Null: what a field without a value reads as
    explicit Variant(jet::Value value) : value_(std::move(value)) {}
    static Variant Null() { return Variant(); }
    static Variant Empty() {
        Variant v;
        v.empty_ = true;
        return v;
    }
    // Literals: Variant("abc") is Text, Variant(5) a Long, Variant(true) a Boolean, Variant(1.5) a Double.
    Variant(const char* utf8) : value_(jet::Value::Text(utf8)) {}               // NOLINT
    Variant(const std::string& utf8) : value_(jet::Value::Text(utf8)) {}        // NOLINT
    Variant(std::string&& utf8) : value_(jet::Value::Text(std::move(utf8))) {}  // NOLINT: takes the text
    Variant(int32_t v) : value_(jet::Value::Long(v)) {}                         // NOLINT
    Variant(bool v) : value_(jet::Value::Boolean(v)) {}                         // NOLINT
    Variant(double v) : value_(jet::Value::Double(v)) {}                        // NOLINT

    bool IsNull() const { return !empty_ && value_.is_null(); }
    bool IsEmpty() const { return empty_; }
    jet::Value::Kind Kind() const { return value_.kind(); }
    const jet::Value& value() const { return value_; }
    // Takes `v` in place, reusing this Variant's text buffer where it has room.
    void Assign(const jet::Value& v) {
        value_ = v;
        empty_ = false;
    }
    // Exchanges the value with `v`: a reader that fills values row after row keeps both buffers.
    void Swap(jet::Value& v) {
        std::swap(value_, v);
        empty_ = false;
    }
    // Makes this a Text, reusing its text buffer.
    void AssignText(std::string_view utf8) {
        value_.SetText(utf8);
        empty_ = false;
    }

    // Conversions; each throws jet::dao::Error 94 on Null and 13 ("Type mismatch") where none exists.
    // Empty reads as "", 0 and False.
    std::string AsText() const;  // numbers in decimal, booleans "True"/"False"
    int32_t AsLong() const;      // rounds like CLng; error 6 ("Overflow") out of range
    double AsDouble() const;
    bool AsBoolean() const;  // non-zero numbers are True

    // Same type and value (Null equals Null, Empty only Empty).
    bool operator==(const Variant& other) const { return empty_ == other.empty_ && value_ == other.value_; }
    bool operator!=(const Variant& other) const { return !(*this == other); }
    // For diagnostics: Empty, Null, 5, 'text', ...
    std::string DebugString() const;

 private:
    jet::Value value_;
    bool empty_ = false;  // then value_ is Null
};

}  // namespace jet::dao
