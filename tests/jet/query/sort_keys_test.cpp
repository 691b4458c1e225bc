#include "jet/query/sort_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jet::query {
namespace {

// The keys of a whole result must order every pair as the values' own sort values do; the cases
// sit around the eight bytes a key is first compared by.
TEST(SortKeysTest, OrdersEveryPairAsTheSortValuesDo) {
    const std::vector<Value> values = {
        Value(),
        Value::Text(""),
        Value::Text("a"),
        Value::Text("A"),
        Value::Text("abcdefg"),
        Value::Text("abcdefgh"),
        Value::Text("abcdefghi"),
        Value::Text("abcdefgh1"),
        Value::Text("abcdefgh2"),
        Value::Text("Äbcdefgh"),
        Value::Text("abc-defgh"),
        Value::Text("abc defgh "),
        Value::Long(-5),
        Value::Double(2.5),
        Value::Boolean(true),
        Value::Binary({}),
        Value::Binary({0}),
        Value::Binary({0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Value::Binary({0, 0, 0, 0, 0, 0, 0, 0, 1}),
        Value::Binary({1, 2, 3}),
    };
    SortKeys keys(1);
    for (const Value& v : values) keys.Add(v);
    for (uint32_t a = 0; a < values.size(); ++a) {
        for (uint32_t b = 0; b < values.size(); ++b) {
            SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
            EXPECT_EQ(keys.Compare(a, b, 0),
                      CompareSortValues(MakeSortValue(values[a]), MakeSortValue(values[b])));
        }
    }
}

}  // namespace
}  // namespace jet::query
