#include "jet/query/sort_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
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

// A whole result's order: every term ascending or descending, against a stable sort of the rows by
// the pairwise comparison above. The values repeat (ties keep the rows' order), share their first
// eight key bytes, and mix kinds, -0 with 0 and, in one round, a NaN (which compares with nothing).
TEST(SortKeysTest, OrdersTheRowsTermAfterTermWithTiesInTheOrderTheyCameIn) {
    const std::vector<Value> pool = {
        Value(),
        Value::Text("Kessel_0001"),
        Value::Text("kessel_0001"),
        Value::Text("Kessel_0002"),
        Value::Text("Kessel_00"),
        Value::Text("Kessel"),
        Value::Text("Ventil"),
        Value::Text(""),
        Value::Long(-3),
        Value::Long(7),
        Value::Double(0.0),
        Value::Double(-0.0),
        Value::Double(-1e300),
        Value::Double(std::numeric_limits<double>::infinity()),
        Value::Binary({1, 2, 3}),
    };
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {
        const size_t width = 1 + round % 3;
        std::vector<bool> descending;
        for (size_t t = 0; t < width; ++t) descending.push_back(((round >> t) & 1) != 0);
        SortKeys keys(width);
        const uint32_t rows = 400;
        for (uint32_t row = 0; row < rows; ++row) {
            for (size_t t = 0; t < width; ++t) {
                if (round == 5 && row == 17 && t == 0)
                    keys.Add(Value::Double(std::numeric_limits<double>::quiet_NaN()));
                else
                    keys.Add(pool[random() % (t == 0 ? pool.size() : 3)]);  // later terms: few values
            }
        }
        std::vector<uint32_t> expected(rows);
        std::iota(expected.begin(), expected.end(), uint32_t{0});
        std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            for (size_t t = 0; t < width; ++t) {
                const int c = keys.Compare(a, b, t);
                if (c != 0) return descending[t] ? c > 0 : c < 0;
            }
            return false;
        });
        EXPECT_EQ(keys.Order(descending), expected) << "round " << round;
    }
}

}  // namespace
}  // namespace jet::query
