// jet/value.h
// One column value inside the engine: Null or a typed value as the row stores it. No conversions
// here (the dao layer adds the platform's conversion rules); text is UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jet {

// The column types of a table definition, by their type byte.
enum class ColumnType : uint8_t {
    kBoolean = 0x01,
    kByte = 0x02,
    kInteger = 0x03,
    kLong = 0x04,
    kCurrency = 0x05,
    kSingle = 0x06,
    kDouble = 0x07,
    kDateTime = 0x08,
    kBinary = 0x09,
    kText = 0x0A,
    kOle = 0x0B,
    kMemo = 0x0C,
    kGuid = 0x0F,
    kNumeric = 0x10,
};

// A Decimal (NUMERIC) value as stored: sign, 96-bit magnitude (low word first) and scale.
struct Decimal {
    bool negative = false;
    std::array<uint32_t, 3> magnitude{};
    uint8_t scale = 0;
    bool operator==(const Decimal&) const = default;
};

class Value {
 public:
    enum class Kind {
        kNull,
        kBoolean,
        kByte,
        kInteger,
        kLong,
        kCurrency,
        kSingle,
        kDouble,
        kDateTime,
        kText,
        kBinary,
        kGuid,
        kNumeric
    };

    Value() = default;  // Null
    static Value Boolean(bool v) { return Value(Kind::kBoolean, static_cast<int64_t>(v)); }
    static Value Byte(uint8_t v) { return Value(Kind::kByte, static_cast<int64_t>(v)); }
    static Value Integer(int16_t v) { return Value(Kind::kInteger, static_cast<int64_t>(v)); }
    static Value Long(int32_t v) { return Value(Kind::kLong, static_cast<int64_t>(v)); }
    static Value Currency(int64_t ten_thousandths) { return Value(Kind::kCurrency, ten_thousandths); }
    static Value Single(float v) { return Value(Kind::kSingle, static_cast<double>(v)); }
    static Value Double(double v) { return Value(Kind::kDouble, v); }
    static Value DateTime(double ole_days) { return Value(Kind::kDateTime, ole_days); }
    static Value Text(std::string utf8) { return Value(Kind::kText, std::move(utf8)); }
    // Binary and OLE values.
    static Value Binary(std::vector<uint8_t> bytes) { return Value(Kind::kBinary, std::move(bytes)); }
    // Windows in-memory GUID layout (Data1..3 little-endian, Data4 as is).
    static Value Guid(const std::array<uint8_t, 16>& b) {
        return Value(Kind::kGuid, std::vector<uint8_t>(b.begin(), b.end()));
    }
    static Value Numeric(const Decimal& d) { return Value(Kind::kNumeric, d); }

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::kNull; }
    // The kinds that hold integer() and the kinds that hold real().
    static bool IsIntegerKind(Kind k) {
        return k == Kind::kBoolean || k == Kind::kByte || k == Kind::kInteger || k == Kind::kLong ||
               k == Kind::kCurrency;
    }
    static bool IsRealKind(Kind k) {
        return k == Kind::kSingle || k == Kind::kDouble || k == Kind::kDateTime;
    }
    // Integer kinds (Boolean, Byte, Integer, Long, Currency). REQUIRES: one of those kinds.
    int64_t integer() const { return std::get<int64_t>(data_); }
    // Single, Double, DateTime. REQUIRES: one of those kinds.
    double real() const { return std::get<double>(data_); }
    // Text. REQUIRES: kText.
    const std::string& text() const { return std::get<std::string>(data_); }
    // Binary, Guid. REQUIRES: one of those kinds.
    const std::vector<uint8_t>& bytes() const { return std::get<std::vector<uint8_t>>(data_); }
    const Decimal& numeric() const { return std::get<Decimal>(data_); }

    // Makes this a Text value, reusing the buffer of the text it holds (a reader filling the same
    // value row after row allocates only when a text outgrows the last).
    void SetText(std::string_view utf8) {
        if (auto* text = std::get_if<std::string>(&data_))
            text->assign(utf8);
        else
            data_.emplace<std::string>(utf8);
        kind_ = Kind::kText;
    }

    bool operator==(const Value& other) const = default;

 private:
    using Data = std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>, Decimal>;
    Value(Kind kind, Data data) : kind_(kind), data_(std::move(data)) {}
    Kind kind_ = Kind::kNull;
    Data data_;
};

}  // namespace jet
