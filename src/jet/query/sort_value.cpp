/*
 * Reduces a column value to a kind plus either a double or a run of bytes, so ordering takes only
 * number and byte comparisons. AppendSortKey does the conversion, and MakeSortValue wraps it for a
 * value that keeps its own key, which CompareSortValues then orders.
 */
#include "jet/query/sort_value.h"

#include "jet/query/text_collation.h"

namespace jet::query {

// Builds the value from the highest 32-bit word down, then divides by ten once per decimal place:
// magnitude {12345, 0, 0} with scale 2 gives 123.45.
double DecimalToDouble(const Decimal& d) {
    double v = 0;
    for (int i = 2; i >= 0; --i) v = v * 4294967296.0 + d.magnitude[static_cast<size_t>(i)];
    for (int i = 0; i < d.scale; ++i) v /= 10;
    return d.negative ? -v : v;
}

SortValue MakeSortValue(const Value& value) {
    SortValue s;
    s.kind = AppendSortKey(value, s.key, s.number);
    return s;
}

// Bytes are appended, so many keys can share one buffer; `number` is left untouched for Null, text
// and bytes.
SortValue::Kind AppendSortKey(const Value& value, std::string& bytes, double& number) {
    switch (value.kind()) {
        case Value::Kind::kNull:
            break;
        case Value::Kind::kText:
            AppendTextSortKey(value.text(), bytes);
            return SortValue::Kind::kText;
        case Value::Kind::kBinary:
        case Value::Kind::kGuid:
            bytes.append(value.bytes().begin(), value.bytes().end());
            return SortValue::Kind::kBytes;
        case Value::Kind::kBoolean:
            number = value.integer() != 0 ? -1 : 0;  // True is -1, so it sorts first
            return SortValue::Kind::kNumber;
        case Value::Kind::kByte:
        case Value::Kind::kInteger:
        case Value::Kind::kLong:
            number = static_cast<double>(value.integer());
            return SortValue::Kind::kNumber;
        case Value::Kind::kCurrency:
            // Currency counts ten-thousandths: 12500 is 1.25.
            number = static_cast<double>(value.integer()) / 10000.0;
            return SortValue::Kind::kNumber;
        case Value::Kind::kSingle:
        case Value::Kind::kDouble:
        case Value::Kind::kDateTime:
            number = value.real();
            return SortValue::Kind::kNumber;
        case Value::Kind::kNumeric:
            number = DecimalToDouble(value.numeric());
            return SortValue::Kind::kNumber;
    }
    return SortValue::Kind::kNull;
}

// Values of different kinds order by the enum: Null, number, text, bytes.
int CompareSortValues(const SortValue& a, const SortValue& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    if (a.kind == SortValue::Kind::kNumber) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    const int c = a.key.compare(b.key);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace jet::query
