#include "jet/dao/lookup_positions.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "jet/query/criteria.h"

namespace jet::dao {
namespace {

std::string NumberKey(double number) {
    std::string key;
    query::AppendNumberLiteralKey(number, ColumnType::kLong, key);
    return key;
}

std::vector<uint32_t> Under(const LookupPositions& table, const std::string& key) {
    std::vector<uint32_t> seen;
    table.Find(key, [&](uint32_t position) {
        seen.push_back(position);
        return false;
    });
    return seen;
}

// Adds and removes against a plain map, then every key added (and some never added) is searched.
// The array holds distinct integers near each other however they come; anything else moves every
// position to the hashed table, where all of them must still be found.
TEST(LookupPositionsTest, FindsWhatWasAddedAndNotRemovedWhicheverWayItIsHeld) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // added in this order at positions 0, 1, ...
        bool hashed;                    // when the lookup was reserved for the rows, as a set's are
        bool hashed_unreserved;         // when it was not: IDs out of order may be too far apart at first
    };
    std::vector<std::string> ascending, descending, shuffled;
    for (int id = 1; id <= 5000; ++id) ascending.push_back(NumberKey(id));
    for (int id = 5000; id >= 1; --id) descending.push_back(NumberKey(id - 2000));  // below zero too
    shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    auto with = [](std::vector<std::string> keys, const std::string& extra) {
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(keys.size() / 2), extra);
        return keys;
    };
    std::string text_key;
    query::AppendTextLiteralKey("Kessel", text_key);
    // clang-format off
    const std::vector<Case> cases = {
        {"ascending IDs",          ascending,                              false, false},
        {"descending IDs",         descending,                             false, false},
        {"shuffled IDs",           shuffled,                               false, true},
        {"-0 beside 1",            {NumberKey(-0.0), NumberKey(1)},        false, false},
        {"a repeated ID",          with(ascending, NumberKey(17)),         true, true},
        {"a fraction",             with(ascending, NumberKey(2.5)),        true, true},
        {"an ID far off",          with(ascending, NumberKey(4e9)),        true, true},
        {"a text",                 with(ascending, text_key),              true, true},
        {"texts only",             {text_key, NumberKey(3), NumberKey(3)}, true, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool reserve : {false, true}) {
            LookupPositions table;
            if (reserve) table.Reserve(c.keys.size());
            std::map<std::string, std::set<uint32_t>> expected;
            for (uint32_t position = 0; position < c.keys.size(); ++position) {
                table.Add(c.keys[position], position);
                expected[c.keys[position]].insert(position);
            }
            // Every third row removed, and one removed again or under the wrong key (nothing happens).
            for (uint32_t position = 0; position < c.keys.size(); position += 3) {
                table.Remove(c.keys[position], position);
                table.Remove(c.keys[position], position);
                table.Remove(NumberKey(123456789), position);
                expected[c.keys[position]].erase(position);
            }
            EXPECT_EQ(table.hashed(), reserve ? c.hashed : c.hashed_unreserved);
            for (const auto& [key, positions] : expected)
                ASSERT_EQ(Under(table, key), std::vector<uint32_t>(positions.begin(), positions.end()));
            for (const double never : {-1e6, -2001.0, 0.5, 5001.0, 1e7})
                EXPECT_TRUE(Under(table, NumberKey(never)).empty());
            std::string other_text;
            query::AppendTextLiteralKey("Kesselx", other_text);
            EXPECT_TRUE(Under(table, other_text).empty());
        }
    }
}

TEST(LookupPositionsTest, ARemovedKeyTakesANewPositionAndFindStopsWhereTheVisitorSays) {
    for (const bool hashed : {false, true}) {
        LookupPositions table;
        table.Add(NumberKey(10), 4);
        if (hashed) table.Add(NumberKey(10), 9);
        table.Remove(NumberKey(10), 4);
        table.Add(NumberKey(10), 2);
        EXPECT_EQ(table.hashed(), hashed);
        EXPECT_EQ(Under(table, NumberKey(10)),
                  hashed ? (std::vector<uint32_t>{2, 9}) : (std::vector<uint32_t>{2}));
        std::vector<uint32_t> seen;
        EXPECT_TRUE(table.Find(NumberKey(10), [&](uint32_t position) {
            seen.push_back(position);
            return true;
        }));
        EXPECT_EQ(seen, std::vector<uint32_t>{2});
    }
}

}  // namespace
}  // namespace jet::dao
