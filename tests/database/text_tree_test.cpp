// tests/database/text_tree_test.cpp
#include "database/text_tree.h"

#include <gtest/gtest.h>

#include "database/merge_helpers.h"
#include "platform/error.h"
#include "testlib/merge_env.h"

namespace merge_test {
namespace {

using MAccessDatabase::TextRef;
using MAccessDatabase::TextTree;

int32_t ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const platform::Error& e) {
        return e.number();
    }
    return 0;
}

TEST(TextTreeTest, KeysAreLowerCasedPathsAndASecondKeyIsRefused) {
    TextTree tree(true);
    const uint32_t oel = tree.AddRow(7, 3, "Ölstand", "p", "d", Path({"L1031", "de"}));
    const uint32_t upper = tree.AddRow(8, 3, "ÖLSTAND", "", "", "");
    tree.AddText(oel, Path({"Überwachung", "Ölstand"}));
    tree.AddGroupEntry(Path({"Leer"}));
    EXPECT_EQ(ErrorOf([&] { tree.AddText(upper, Path({"ÜBERWACHUNG", "ÖLSTAND"})); }), 457);
    EXPECT_EQ(ErrorOf([&] { tree.AddGroupEntry("LEER"); }), 457);
    ASSERT_EQ(tree.Count(), 2);

    EXPECT_EQ(tree.Key(0), Path({"überwachung", "ölstand"}));
    EXPECT_EQ(tree.Find(Path({"überwachung", "ölstand"})), 0);
    EXPECT_EQ(tree.Find("leer"), 1);
    EXPECT_EQ(tree.Find("Leer"), -1);  // keys match exactly: the caller lowers its key
    const TextRef text = tree.At(0);
    EXPECT_EQ(text.lID, 7);
    EXPECT_EQ(text.lParentID, 3);
    EXPECT_EQ(text.sName, Path({"Überwachung", "Ölstand"}));
    EXPECT_EQ(text.sParamNames, "p");
    EXPECT_EQ(text.sDescription, "d");
    EXPECT_EQ(text.sLanguages, Path({"L1031", "de"}));
    const TextRef group = tree.At(1);
    EXPECT_EQ(group.lID, -1);
    EXPECT_EQ(group.lParentID, 0);
    EXPECT_EQ(group.sName, "Leer");
}

TEST(TextTreeTest, AKeyOnlyTreeKeepsKeysAndIdsOfManyEntriesInOrder) {
    TextTree tree(false);
    constexpr int32_t kEntries = 20000;
    for (int32_t i = 0; i < kEntries; ++i) {
        const std::string name = "Text" + std::to_string(i);
        const uint32_t row = tree.AddRow(1000 + i, i / 6, name, "p", "d", "L1031");
        EXPECT_EQ(tree.RowName(row), name);
        tree.AddText(row, Path({"G" + std::to_string(i / 6), name}));
    }
    ASSERT_EQ(tree.Count(), kEntries);
    for (int32_t i = 0; i < kEntries; ++i) {
        const int32_t found = tree.Find(Path({"g" + std::to_string(i / 6), "text" + std::to_string(i)}));
        ASSERT_EQ(found, i);
        const TextRef ref = tree.At(found);
        EXPECT_EQ(ref.lID, 1000 + i);
        EXPECT_EQ(ref.sName, "");  // neither paths nor values are kept
        EXPECT_EQ(ref.sLanguages, "");
    }
    EXPECT_EQ(tree.Find("g0" + kSeparator + "text6"), -1);
}

TEST(TextTreeTest, KeysLowerAsLowerTextDoes) {
    // The quick path (ASCII, U+0080..U+00FF) and what goes through the full mapping.
    // clang-format off
    const std::vector<std::string> texts{
        "", "ABC xyz 09_-'", Path({"Gruppe", "TEXT"}), "ÄÖÜ äöü ß", "ÀÉÎÕÞ × ÷ ÿ", "\xC2\xA0\xC2\xB5\xC2\xBA",
        "ŸĀ Ω", "ΟΔΟΣ", "\xC3", "\xC2\x41", "\xFF\xFE", "a\xE2\x82\xAC" "B",
    };
    // clang-format on
    std::string key = "stale";
    for (const std::string& text : texts) {
        MAccessDatabase::LowerTextInto(text, key);
        EXPECT_EQ(key, MAccessDatabase::LowerText(text)) << text;
    }
}

}  // namespace
}  // namespace merge_test
