// tests/support/text_arena_test.cpp
#include "support/text_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextArenaTest, RunsStayWhereTheyAreWhileBlocksAreAdded) {
    support::TextArena arena;
    EXPECT_EQ(arena.Append({"", ""}), nullptr);
    // Small runs fill blocks; runs larger than a quarter block get one of their own between them.
    std::vector<std::pair<const char*, std::string>> runs;
    for (int i = 0; i < 20000; ++i) {
        const std::string a = "key" + std::to_string(i);
        const std::string b = i % 997 == 0 ? std::string(100000 + i, static_cast<char>('a' + i % 26)) : "";
        const std::string c = std::string(static_cast<size_t>(i % 40), 'x');
        runs.emplace_back(arena.Append({a, b, c}), a + b + c);
    }
    for (const auto& [at, text] : runs) ASSERT_EQ(std::string(at, text.size()), text);
    size_t total = 0;
    for (const auto& run : runs) total += run.second.size();
    EXPECT_LT(arena.Capacity(), total + total / 4 + 256 * 1024);  // no doubling slack
    arena.Clear();
    EXPECT_EQ(arena.Capacity(), 0u);
    EXPECT_EQ(std::string(arena.Append({"ab", "c"}), 3), "abc");
}

}  // namespace
