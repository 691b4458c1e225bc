// Conversions between the platform's values and what a column stores.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "jet/dao/dao_internal.h"
#include "jet/query/lexer.h"
#include "jet/query/text_collation.h"
#include "jet/unicode.h"

namespace jet::dao {
namespace {

size_t CharCount(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Text reaches the file as UTF-16 converted from UTF-8: bytes that are not UTF-8 (text of a code
// page handed over as it is) would be stored as U+FFFD, so they are refused, naming the first.
void CheckUtf8(const std::string& text, const schema::ColumnDef& column) {
    std::optional<size_t> bad = unicode::FirstBadUtf8Byte(text);
    if (!bad) return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<uint8_t>(text[*bad]);
    Fail(ErrorNumber::kTypeMismatch, "column " + column.name + ": the text is not UTF-8 (byte 0x" +
                                         kHex[byte >> 4] + kHex[byte & 0x0F] + " at offset " +
                                         std::to_string(*bad) + ")");
}

int64_t InRange(double v, double lo, double hi, const schema::ColumnDef& column) {
    v = std::nearbyint(v);
    if (!(v >= lo && v <= hi)) Fail(ErrorNumber::kNumericOverflow, "column " + column.name);
    return static_cast<int64_t>(v);
}

}  // namespace

std::string NameKey(const std::string& name) { return query::FoldCase(name); }

Value ToColumnValue(const Variant& value, const schema::ColumnDef& column) {
    // A field given Empty is set to Null, as DAO does.
    if (value.IsNull() || value.IsEmpty()) return Value();
    const Value& v = value.value();
    switch (column.type) {
        case ColumnType::kText:
        case ColumnType::kMemo: {
            std::string text = value.AsText();
            CheckUtf8(text, column);
            if (column.type == ColumnType::kText && CharCount(text) > static_cast<size_t>(column.size()))
                Fail(ErrorNumber::kFieldTooSmall, "column " + column.name);
            return Value::Text(std::move(text));
        }
        case ColumnType::kBoolean:
            return Value::Boolean(value.AsBoolean());
        case ColumnType::kByte:
            return Value::Byte(static_cast<uint8_t>(InRange(value.AsDouble(), 0, 255, column)));
        case ColumnType::kInteger:
            return Value::Integer(static_cast<int16_t>(InRange(value.AsDouble(), -32768, 32767, column)));
        case ColumnType::kLong:
            return Value::Long(
                static_cast<int32_t>(InRange(value.AsDouble(), std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max(), column)));
        case ColumnType::kCurrency: {
            if (v.kind() == Value::Kind::kCurrency) return v;
            return Value::Currency(InRange(value.AsDouble() * 10000.0, -9.2e18, 9.2e18, column));
        }
        case ColumnType::kSingle: {
            const double d = value.AsDouble();
            if (std::fabs(d) > std::numeric_limits<float>::max())
                Fail(ErrorNumber::kNumericOverflow, column.name);
            return Value::Single(static_cast<float>(d));
        }
        case ColumnType::kDouble:
            return Value::Double(value.AsDouble());
        case ColumnType::kDateTime:
            if (v.kind() == Value::Kind::kText) Fail(ErrorNumber::kTypeMismatch, "column " + column.name);
            return Value::DateTime(value.AsDouble());
        case ColumnType::kBinary:
        case ColumnType::kOle:
            if (v.kind() != Value::Kind::kBinary) Fail(ErrorNumber::kTypeMismatch, "column " + column.name);
            if (column.type == ColumnType::kBinary && column.length != 0 && v.bytes().size() > column.length)
                Fail(ErrorNumber::kFieldTooSmall, "column " + column.name);
            return v;
        case ColumnType::kGuid:
            if (v.kind() != Value::Kind::kGuid) Fail(ErrorNumber::kTypeMismatch, "column " + column.name);
            return v;
        case ColumnType::kNumeric:
            if (v.kind() != Value::Kind::kNumeric) Fail(ErrorNumber::kTypeMismatch, "column " + column.name);
            return v;
    }
    Fail(ErrorNumber::kTypeMismatch, "column " + column.name);
}

void AssignColumnValue(const Variant& value, const schema::ColumnDef& column, Variant& into) {
    const bool text_column = column.type == ColumnType::kText || column.type == ColumnType::kMemo;
    if (!text_column || value.Kind() != Value::Kind::kText) {
        into = Variant(ToColumnValue(value, column));
        return;
    }
    CheckUtf8(value.value().text(), column);
    if (column.type == ColumnType::kText &&
        CharCount(value.value().text()) > static_cast<size_t>(column.size()))
        Fail(ErrorNumber::kFieldTooSmall, "column " + column.name);
    into.Assign(value.value());
}

Variant DefaultFor(const schema::ColumnDef& column) {
    if (!column.properties.default_value) return Variant();
    std::string text = *column.properties.default_value;
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    auto tokens = query::Tokenize(text);
    if (!tokens.ok()) return Variant();
    const auto& t = *tokens;
    Variant literal;
    size_t next = 1;
    if (t[0].kind == query::Token::Kind::kText) {
        literal = Variant(t[0].text);
    } else if (t[0].kind == query::Token::Kind::kNumber) {
        literal = Variant(std::strtod(t[0].text.c_str(), nullptr));
    } else if ((t[0].IsSymbol('-') || t[0].IsSymbol('+')) && t[1].kind == query::Token::Kind::kNumber) {
        literal = Variant(std::strtod(t[1].text.c_str(), nullptr) * (t[0].IsSymbol('-') ? -1 : 1));
        next = 2;
    } else if (t[0].IsWord("True") || t[0].IsWord("Yes") || t[0].IsWord("On")) {
        literal = Variant(true);
    } else if (t[0].IsWord("False") || t[0].IsWord("No") || t[0].IsWord("Off")) {
        literal = Variant(false);
    } else {
        return Variant();  // Null, or an expression such as Now() that only the full engine evaluates
    }
    if (t[next].kind != query::Token::Kind::kEnd) return Variant();
    // A number given as the default of a text column is stored as its text ("0").
    if ((column.type == ColumnType::kText || column.type == ColumnType::kMemo) &&
        literal.Kind() == Value::Kind::kDouble) {
        literal = Variant(t[0].kind == query::Token::Kind::kNumber ? t[0].text : "-" + t[1].text);
        if (t[0].IsSymbol('+')) literal = Variant(t[1].text);
    }
    try {
        return Variant(ToColumnValue(literal, column));
    } catch (const Error&) {
        return Variant();
    }
}

}  // namespace jet::dao
