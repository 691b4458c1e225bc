#include "jet/query/sort_value.h"

#include "jet/query/text_collation.h"

namespace jet::query {

double DecimalToDouble(const Decimal& d) {
    double v = 0;
    for (int i = 2; i >= 0; --i) v = v * 4294967296.0 + d.magnitude[static_cast<size_t>(i)];
    for (int i = 0; i < d.scale; ++i) v /= 10;
    return d.negative ? -v : v;
}

SortValue MakeSortValue(const Value& value) {
    SortValue s;
    switch (value.kind()) {
        case Value::Kind::kNull:
            break;
        case Value::Kind::kText:
            s.kind = SortValue::Kind::kText;
            AppendTextSortKey(value.text(), s.key);
            break;
        case Value::Kind::kBinary:
        case Value::Kind::kGuid:
            s.kind = SortValue::Kind::kBytes;
            s.key.assign(value.bytes().begin(), value.bytes().end());
            break;
        case Value::Kind::kBoolean:
            s.kind = SortValue::Kind::kNumber;
            s.number = value.integer() != 0 ? -1 : 0;  // True is -1, so it sorts first
            break;
        case Value::Kind::kByte:
        case Value::Kind::kInteger:
        case Value::Kind::kLong:
            s.kind = SortValue::Kind::kNumber;
            s.number = static_cast<double>(value.integer());
            break;
        case Value::Kind::kCurrency:
            s.kind = SortValue::Kind::kNumber;
            s.number = static_cast<double>(value.integer()) / 10000.0;
            break;
        case Value::Kind::kSingle:
        case Value::Kind::kDouble:
        case Value::Kind::kDateTime:
            s.kind = SortValue::Kind::kNumber;
            s.number = value.real();
            break;
        case Value::Kind::kNumeric:
            s.kind = SortValue::Kind::kNumber;
            s.number = DecimalToDouble(value.numeric());
            break;
    }
    return s;
}

int CompareSortValues(const SortValue& a, const SortValue& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    if (a.kind == SortValue::Kind::kNumber) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    const int c = a.key.compare(b.key);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace jet::query
