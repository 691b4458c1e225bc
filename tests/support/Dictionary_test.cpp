/*
 * Checks a dictionary that iterates in insertion order, compares keys exactly or without regard to
 * case, and reports misuse through numbered platform errors. One test follows a single dictionary
 * through adding, refusing, removing and re-adding keys. The other holds on to an item while a
 * thousand more arrive.
 */
#include "support/Dictionary.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// 0 means nothing was thrown. Exceptions other than platform::Error pass through and fail the
// test.
int32_t ErrorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Error& e) {
        return e.number();
    }
    return 0;
}

TEST(DictionaryTest, KeepsInsertionOrderAndComparesKeysAsAsked) {
    support::CaseBlindDictionary<int> dic;
    dic.Add("TidxTexts", 1);
    dic.Add("Übersicht", 2);
    dic.Add("abc", 3);
    EXPECT_EQ(dic.Keys(), (std::vector<std::string>{"TidxTexts", "Übersicht", "abc"}));
    EXPECT_TRUE(dic.Exists("TIDXTEXTS"));
    EXPECT_EQ(dic.at("übersicht"), 2);
    EXPECT_EQ(ErrorNumberOf([&] { dic.Add("ABC", 4); }), 457);
    EXPECT_EQ(ErrorNumberOf([&] { dic.at("none"); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { dic.Remove("none"); }), 32811);
    dic.Remove("TIDXtexts");
    dic.Add("TidxTexts", 5);  // added again: now at the end
    EXPECT_EQ(dic.Keys(), (std::vector<std::string>{"Übersicht", "abc", "TidxTexts"}));
    EXPECT_EQ(dic["new"], 0);  // the item property adds a missing key
    // Three keys remained after the re-add, the refused "ABC" left no trace, and reading "new"
    // made the fourth.
    EXPECT_EQ(dic.Count(), 4);

    support::Dictionary<std::string, int> exact;
    exact.Add("a", 1);
    exact.Add("A", 2);
    EXPECT_EQ(exact.Count(), 2);
    EXPECT_EQ(exact.Find("b"), nullptr);
    support::Dictionary<int32_t, std::string> by_id;
    by_id.Add(1031, "L1031");
    by_id.Add(7, "L7");
    std::string joined;
    // 1031 comes before 7: insertion order, not numeric order.
    for (const auto& [id, name] : by_id) joined += name;
    EXPECT_EQ(joined, "L1031L7");
}

TEST(DictionaryTest, ItemsStayPutWhileOthersComeAndGo) {
    support::CaseBlindDictionary<std::unique_ptr<int>> dic;  // move-only items
    int& first = *dic.Add("first", std::make_unique<int>(1));
    int* address = dic.at("first").get();
    for (int i = 0; i < 1000; ++i) dic.Add("k" + std::to_string(i), std::make_unique<int>(i));
    dic.Remove("k5");
    EXPECT_EQ(&first, address);
    EXPECT_EQ(first, 1);
    // Destroys the owned ints, so first and address must not be used after this.
    dic.RemoveAll();
    EXPECT_EQ(dic.Count(), 0);
    EXPECT_FALSE(dic.Exists("first"));
}

}  // namespace
