#include "jet/dao/kept_values.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace jet::dao {
namespace {

TEST(KeptValuesTest, GivesBackEveryKind) {
    Decimal decimal;
    decimal.negative = true;
    decimal.magnitude = {12345, 1, 0};
    decimal.scale = 3;
    const std::array<uint8_t, 16> guid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Two columns per row, so that a mix-up of rows and columns shows.
    const std::vector<Value> values = {
        Value(),
        Value::Text("Grüße"),
        Value::Boolean(true),
        Value::Byte(200),
        Value::Integer(-32768),
        Value::Long(-2147483647 - 1),
        Value::Currency(-92233720368),
        Value::Single(0.1f),
        Value::Double(-1e300),
        Value::DateTime(36526.75),
        Value::Text(""),
        Value::Binary({0, 1, 0, 255}),
        Value::Guid(guid),
        Value::Numeric(decimal),
        Value::Text(std::string(300, 'x')),
        Value::Long(7),
    };
    KeptValues kept(2);
    for (const Value& v : values) kept.Add(v);
    // Rows out of order, as a sorted result reads them, into one Variant for every read, as a record
    // set reuses its values: kinds change from read to read.
    const std::vector<uint32_t> order = {7, 0, 3, 3, 6, 1, 5, 2, 4};
    Variant into;
    for (uint32_t row : order) {
        for (size_t column = 0; column < 2; ++column) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            kept.Get(row, column, into);
            EXPECT_EQ(into.value(), values[row * 2 + column]);
        }
    }
}

}  // namespace
}  // namespace jet::dao
