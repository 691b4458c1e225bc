// tests/database/text_tree_test.cpp
#include "database/text_tree.h"

#include <gtest/gtest.h>

#include "database/merge_helpers.h"
#include "platform/error.h"
#include "testlib/product/merge_env.h"

namespace {

using namespace testlib;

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
    const uint32_t cut = tree.AddRow(9, 4, "WurzelName", "", "", "");
    const uint32_t empty = tree.AddRow(10, 4, "Kurz", "", "", "");
    tree.AddText(oel, tree.AddPrefix("Überwachung" + kSeparator), 0);
    tree.AddGroupEntry(Path({"Leer"}));
    // A path that starts inside the name: the first bytes of the name are dropped, all of them at most.
    const uint32_t none = tree.AddPrefix("");
    tree.AddText(cut, none, 6);
    tree.AddText(empty, none, 99);
    EXPECT_EQ(ErrorOf([&] { tree.AddText(upper, tree.AddPrefix("ÜBERWACHUNG" + kSeparator), 0); }), 457);
    EXPECT_EQ(ErrorOf([&] { tree.AddGroupEntry("LEER"); }), 457);
    EXPECT_EQ(ErrorOf([&] { tree.AddText(cut, none, 6); }), 457);
    ASSERT_EQ(tree.Count(), 4);

    std::string key, path;
    EXPECT_EQ(tree.Key(0, key), Path({"überwachung", "ölstand"}));
    EXPECT_EQ(tree.Find(Path({"überwachung", "ölstand"})), 0);
    EXPECT_EQ(tree.Find("leer"), 1);
    EXPECT_EQ(tree.Find("Leer"), -1);  // keys match exactly: the caller lowers its key
    EXPECT_EQ(tree.Find("name"), 2);
    EXPECT_EQ(tree.Find(""), 3);
    const TextRef text = tree.At(0, path);
    EXPECT_EQ(text.lID, 7);
    EXPECT_EQ(text.lParentID, 3);
    EXPECT_EQ(text.sName, Path({"Überwachung", "Ölstand"}));
    EXPECT_EQ(text.sParamNames, "p");
    EXPECT_EQ(text.sDescription, "d");
    EXPECT_EQ(text.sLanguages, Path({"L1031", "de"}));
    const TextRef group = tree.At(1, path);
    EXPECT_EQ(group.lID, -1);
    EXPECT_EQ(tree.IdAt(1), -1);
    EXPECT_EQ(group.lParentID, 0);
    EXPECT_EQ(group.sName, "Leer");
    EXPECT_EQ(tree.At(2, path).sName, "Name");
}

TEST(TextTreeTest, AKeyOnlyTreeKeepsKeysAndIdsOfManyEntriesInOrder) {
    TextTree tree(false);
    constexpr int32_t kEntries = 20000;
    std::vector<uint32_t> prefixes;
    for (int32_t i = 0; i < kEntries; ++i) {
        const std::string name = "Text" + std::to_string(i);
        const uint32_t row = tree.AddRow(1000 + i, i / 6, name, "p", "d", "L1031");
        EXPECT_EQ(tree.RowName(row), name);
        if (i % 6 == 0) prefixes.push_back(tree.AddPrefix("G" + std::to_string(i / 6) + kSeparator));
        tree.AddText(row, prefixes.back(), 0);
    }
    ASSERT_EQ(tree.Count(), kEntries);
    std::string key, path;
    for (int32_t i = 0; i < kEntries; ++i) {
        const std::string expected = Path({"g" + std::to_string(i / 6), "text" + std::to_string(i)});
        const int32_t found = tree.Find(expected);
        ASSERT_EQ(found, i);
        EXPECT_EQ(tree.Key(found, key), expected);
        const TextRef ref = tree.At(found, path);
        EXPECT_EQ(ref.lID, 1000 + i);
        EXPECT_EQ(tree.IdAt(found), 1000 + i);
        EXPECT_EQ(ref.sName, Path({"G" + std::to_string(i / 6), "Text" + std::to_string(i)}));
        EXPECT_EQ(ref.sLanguages, "");  // no values are kept
    }
    EXPECT_EQ(tree.Find("g0" + kSeparator + "text6"), -1);
}

TEST(TextTreeTest, KeysOfTwoTreesMatchHoweverTheirPathsAreSplit) {
    // One tree holds each path as a group's prefix and a text's name, the other as whole group
    // entries: every key of the first, with its hash, finds the same path in the second, also where
    // lowering the parts is not lowering the whole.
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> paths{  // prefix, name
        {"Gruppe" + kSeparator, "TEXT"}, {"ÄRGER" + kSeparator, "Öl"}, {"", "Direkt"},
        {"Griechisch" + kSeparator, "ΟΔΟΣ"}, {"ΟΔΟΣ" + kSeparator, "Ab"}, {"Ä" + kSeparator, "\xC3"},
        {"x\xC3", "\x84Y"}, {"Bad\xFF" + kSeparator, "Z"},
    };
    // clang-format on
    TextTree parts(false), wholes(false);
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto& [prefix, name] = paths[i];
        parts.AddText(parts.AddRow(static_cast<int32_t>(i), 1, name, "", "", ""), parts.AddPrefix(prefix), 0);
        wholes.AddGroupEntry(prefix + name);
    }
    std::string key, whole;
    for (int32_t i = 0; i < parts.Count(); ++i) {
        const std::string path = paths[static_cast<size_t>(i)].first + paths[static_cast<size_t>(i)].second;
        SCOPED_TRACE(path);
        EXPECT_EQ(parts.Key(i, key), MAccessDatabase::LowerText(path));
        EXPECT_EQ(parts.KeyHash(i), TextTree::HashOf(key));
        EXPECT_EQ(wholes.Find(key, parts.KeyHash(i)), i);
        EXPECT_EQ(parts.Find(wholes.Key(i, whole)), i);
    }
    // The lookup that threads make at once finds the same, and nothing for a key the tree lacks.
    TextTree::Scratch scratch;
    for (int32_t i = 0; i < parts.Count(); ++i) {
        EXPECT_EQ(wholes.FindKeyOf(parts, i, scratch), i);
        EXPECT_EQ(parts.FindKeyOf(wholes, i, scratch), i);
    }
    TextTree other(false);
    other.AddGroupEntry("gruppe" + kSeparator + "text");
    other.AddGroupEntry("Fehlt");
    EXPECT_EQ(parts.FindKeyOf(other, 0, scratch), 0);
    EXPECT_EQ(parts.FindKeyOf(other, 1, scratch), -1);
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
