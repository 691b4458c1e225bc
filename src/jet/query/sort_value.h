// jet/query/sort_value.h
// A column value prepared for ORDER BY: Null sorts before every value, numbers by value, text by the
// General sort order (text_collation.h). Compare prepared values rather than raw ones so that a sort
// computes each text's sort key once.
#pragma once

#include <string>

#include "jet/value.h"

namespace jet::query {

struct SortValue {
    enum class Kind { kNull, kNumber, kText, kBytes };
    Kind kind = Kind::kNull;
    double number = 0;
    std::string key;  // text sort key, or raw bytes for Binary and GUID
};

SortValue MakeSortValue(const Value& value);
// The same in parts: appends the key bytes of a text, Binary or GUID value to `bytes`, sets
// `number` for a number, and returns the kind.
SortValue::Kind AppendSortKey(const Value& value, std::string& bytes, double& number);
// A Decimal's value as a double (close enough to compare and order by).
double DecimalToDouble(const Decimal& d);
// < 0, 0 or > 0 in ascending order.
int CompareSortValues(const SortValue& a, const SortValue& b);

}  // namespace jet::query
