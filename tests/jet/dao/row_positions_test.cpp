#include "jet/dao/row_positions.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace jet::dao {
namespace {

std::vector<uint32_t> Under(const RowPositions& table, uint64_t hash) {
    std::vector<uint32_t> seen;
    table.Find(hash, [&](uint32_t position) {
        seen.push_back(position);
        return false;
    });
    return seen;
}

// Random adds and removes against a plain map, with few hashes (long lists under one hash, the
// first position moving) and with many (the table growing while lists stay short).
TEST(RowPositionsTest, HoldsWhatWasAddedAndNotRemovedInAscendingOrder) {
    for (const uint64_t hashes : {uint64_t{3}, uint64_t{50000}}) {
        RowPositions table;
        std::map<uint64_t, std::set<uint32_t>> expected;
        std::mt19937_64 random(hashes);
        for (int step = 0; step < 60000; ++step) {
            // Hashes that differ in the high bits only, as well as in the low ones.
            const uint64_t hash = (random() % hashes) << (step % 2 ? 40 : 0);
            const auto position = static_cast<uint32_t>(random() % 100000);
            if (random() % 3 == 0) {
                table.Remove(hash, position);
                expected[hash].erase(position);
            } else if (expected[hash].insert(position).second) {
                table.Add(hash, position);
            }
        }
        for (const auto& [hash, positions] : expected)
            ASSERT_EQ(Under(table, hash), std::vector<uint32_t>(positions.begin(), positions.end())) << hash;
        EXPECT_TRUE(Under(table, uint64_t{1} << 63).empty());  // a hash never added
    }
}

TEST(RowPositionsTest, FindStopsAtTheFirstPositionTheVisitorTakes) {
    RowPositions table;
    table.Reserve(4);
    for (uint32_t position : {9u, 3u, 7u}) table.Add(42, position);
    std::vector<uint32_t> seen;
    EXPECT_TRUE(table.Find(42, [&](uint32_t position) {
        seen.push_back(position);
        return position == 7;
    }));
    EXPECT_EQ(seen, (std::vector<uint32_t>{3, 7}));
    EXPECT_FALSE(table.Find(43, [](uint32_t) { return true; }));
    table.Remove(42, 3);
    table.Remove(42, 7);
    table.Remove(42, 9);
    EXPECT_FALSE(table.Find(42, [](uint32_t) { return true; }));
    table.Add(42, 1);  // a hash whose positions were all removed takes new ones
    EXPECT_EQ(Under(table, 42), (std::vector<uint32_t>{1}));
}

}  // namespace
}  // namespace jet::dao
