#include "jet/query/criteria_cache.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/query/criteria.h"
#include "jet/query/text_collation.h"

#include "testlib/engine/new_table.h"

namespace jet::query {
namespace {

const std::vector<schema::ColumnDef> kColumns = testlib::NewTable("T")
                                                    .Column("ID", ColumnType::kLong)
                                                    .Column("ParentID", ColumnType::kLong)
                                                    .Column("Name", ColumnType::kText)
                                                    .Column("Type", ColumnType::kInteger)
                                                    .Column("Ratio", ColumnType::kSingle)
                                                    .Column("Note", ColumnType::kMemo)
                                                    .Column("Blob", ColumnType::kBinary)
                                                    .Column("Flag", ColumnType::kBoolean)
                                                    .Column("Two Words", ColumnType::kText)
                                                    .def()
                                                    .columns;

std::unordered_map<std::string, size_t> ByName() {
    std::unordered_map<std::string, size_t> by_name;
    for (size_t i = 0; i < kColumns.size(); ++i) by_name.emplace(FoldCase(kColumns[i].name), i);
    return by_name;
}

// What the full parser and binder make of `text`; nullopt when either fails.
std::optional<BoundCriteria> LongWay(const std::string& text) {
    auto parsed = ParseCriteria(text);
    if (!parsed.ok()) return std::nullopt;
    auto bound = BoundCriteria::Bind(*parsed, kColumns, "TidxTexts");
    if (!bound.ok()) return std::nullopt;
    return std::move(bound).value();
}

// The cache may decline anything, but what it answers must be what the long way answers.
void ExpectAgrees(CriteriaCache& cache, const std::string& text) {
    if (!cache.Bind(text)) return;
    const std::optional<BoundCriteria> bound = LongWay(text);
    ASSERT_TRUE(bound.has_value()) << "the cache took a text the parser rejects: " << text;
    EXPECT_TRUE(bound->satisfiable()) << text;
    EXPECT_EQ(cache.columns(), bound->columns()) << text;
    EXPECT_EQ(cache.types(), bound->types()) << text;
    EXPECT_EQ(cache.key(), bound->key()) << text;
}

TEST(CriteriaCacheTest, AnswersTheSearchesOfTheMergeAsTheParserDoes) {
    const auto by_name = ByName();
    CriteriaCache cache(kColumns, "TidxTexts", by_name);
    // clang-format off
    const char* const kTaken[] = {
        "ID = 123",                      "ID = 124",                        "ID=-5",
        "ID = +7",                       "ParentID = 7 AND Name = 'Kessel'", "ParentID = 8 AND Name = 'kessel'",
        "Name = 'O''Brien'",             "Name = \"Say \"\"hi\"\"\"",         "Name = 'Müller' AND ParentID = 0",
        "ParentID =0 AND Type = -100",   "TidxTexts.ID = 3",                 "[Two Words] = 'x'",
        "tidxtexts.[ParentID] = 2",      "Ratio = 0.1",                      "Flag = True",
        "Flag = no",                     "Note = ''",                        "id = 9 and name = 'a'",
        "\tID\r\n=\n1",                  "Name = 'and ID = 1'",              "Name = '[x]'",
        "ID = 1.5",                      "ID = 0000000000000000000000001",   "ID = 123456789012345678901234567890",
    };
    // Declined: errors of every kind, and the forms the long way must judge.
    const char* const kDeclined[] = {
        "",               "ID",               "ID =",              "ID = 1 AND",        "ID = 1 OR ID = 2",
        "ID = 1 ID = 2",  "ID == 1",          "ID = 'x'",          "Name = 5",          "Blob = 1",
        "Nope = 1",       "Other.ID = 1",     "ID = 1 AND ID = 1", "ID = 1 AND ID = 2", "Name = 'open",
        "[Name = 'x'",    "[] = 1",           "ID = 5x",           "ID = - 'x'",        "AND = 1",
        "ID = Null",      "ID = 1.",          "ID = .5",           "ID = 1;",           "ID = -",
        "Name.Name.ID = 1", "ID < 5",         "(ID = 1)",
    };
    // clang-format on
    for (const char* text : kTaken) {
        EXPECT_TRUE(cache.Bind(text)) << text;
        ExpectAgrees(cache, text);
    }
    for (const char* text : kDeclined) {
        EXPECT_FALSE(cache.Bind(text)) << text;
        ExpectAgrees(cache, text);
    }
}

TEST(CriteriaCacheTest, LiteralsChangeTheKeyAndNotTheShape) {
    const auto by_name = ByName();
    CriteriaCache cache(kColumns, "TidxTexts", by_name);
    ASSERT_TRUE(cache.Bind("Name = 'b' AND ParentID = 1"));
    const std::string first = cache.key();
    ASSERT_TRUE(cache.Bind("Name = 'c' AND ParentID = 1"));
    EXPECT_NE(cache.key(), first);
    ASSERT_TRUE(cache.Bind("Name = 'B' AND ParentID = 1"));
    EXPECT_EQ(cache.key(), first);                            // text compares without regard to case
    EXPECT_EQ(cache.columns(), (std::vector<size_t>{1, 2}));  // ascending, whatever the text's order
    // More shapes than the cache keeps, then the first again: still right.
    const char* const kShapes[] = {"ID = 1",
                                   "Type = 1",
                                   "Ratio = 1",
                                   "Flag = 1",
                                   "Note = 'a'",
                                   "[Two Words] = 'a'",
                                   "ID = 1 AND Type = 2",
                                   "Type = 1 AND Flag = 0",
                                   "Ratio = 2 AND ID = 1"};
    for (const char* text : kShapes) ExpectAgrees(cache, text);
    ExpectAgrees(cache, "Name = 'b' AND ParentID = 1");
    // Texts searched again, between others and after more shapes than are kept: each still gives
    // its own binding, and a text never bound is not taken for one.
    for (int round = 0; round < 3; ++round) {
        for (const char* text : kShapes) {
            ExpectAgrees(cache, text);
            ExpectAgrees(cache, "ID = 1");
            ExpectAgrees(cache, text);
        }
    }
    EXPECT_FALSE(cache.Bind(""));
    EXPECT_FALSE(cache.Bind("ID = 1 AND"));
}

// A number search read only as far as its digits, after one bound in full: each pair binds the
// first text, then the second must be bound exactly as the long way binds it (or declined).
TEST(CriteriaCacheTest, ANumberAfterTheTextOfTheLastNumberSearchIsBoundAsInFull) {
    const auto by_name = ByName();
    // clang-format off
    const std::pair<const char*, const char*> kPairs[] = {
        {"ID = 15",             "ID = 16"},             {"ID = 15",            "ID = 1.5"},
        {"ID = 15",             "ID = 15 "},            {"ID = 15",            "ID = 15x"},
        {"ID = 15",             "ID = 1e5"},            {"ID = 15",            "ID = 0016"},
        {"ID = 15",             "ID = 99999999999999999999999"}, {"ID=15",     "ID=7"},
        {"ID = -5",             "ID = -6"},             {"ID = +5",            "ID = +6"},
        {"ID = 1.5",            "ID = 1.7"},            {"Ratio = 15",         "Ratio = 16777217"},
        {"Flag = 1",            "Flag = 0"},            {"Type = 1",           "Type = 70000"},
        {"[ID] = 5",            "[ID] = 6"},            {"TidxTexts.ID = 5",   "TidxTexts.ID = 6"},
        {"Type = 1 AND ID = 5", "Type = 1 AND ID = 6"}, {"ID = 5",             "ID = 5 AND Type = 1"},
        {"Name = 'a5'",         "Name = 'a6'"},         {"ID = True",          "ID = 6"},
    };
    // clang-format on
    for (const auto& [first, second] : kPairs) {
        SCOPED_TRACE(std::string(first) + " then " + second);
        CriteriaCache cache(kColumns, "TidxTexts", by_name);
        ExpectAgrees(cache, first);
        ExpectAgrees(cache, second);
        ExpectAgrees(cache, first);
    }
    // The prefix's shape pushed out by more shapes than are kept, then its text and digits again.
    CriteriaCache cache(kColumns, "TidxTexts", by_name);
    ExpectAgrees(cache, "ID = 1");
    for (const char* text : {"Type = 1", "Ratio = 1", "Flag = 1", "Note = 'a'", "[Two Words] = 'a'",
                             "ID = 1 AND Type = 2", "Type = 1 AND Flag = 0", "Ratio = 2 AND ID = 1"})
        ExpectAgrees(cache, text);
    ExpectAgrees(cache, "ID = 2");
    EXPECT_TRUE(cache.Bind("ID = 3"));
    EXPECT_EQ(cache.columns(), std::vector<size_t>{0});
}

// Random edits of the merge's texts: whatever the cache takes, the parser takes the same way.
TEST(CriteriaCacheTest, NeverAnswersOtherwiseThanTheParserOnMangledTexts) {
    const auto by_name = ByName();
    CriteriaCache cache(kColumns, "TidxTexts", by_name);
    const std::string kSeeds[] = {"ParentID = 7 AND Name = 'Kes''sel'", "TidxTexts.ID = -12.5",
                                  "[Two Words] = \"a\"\"b\" AND Flag = Yes", "ID =0 AND Type = -100"};
    const std::string kAlphabet = "IDNamePrt=-+.'\"[] \t0159AaNDnd_ü;()";
    std::mt19937 random(13);
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = kSeeds[random() % std::size(kSeeds)];
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            const char c = kAlphabet[random() % kAlphabet.size()];
            switch (random() % 3) {
                case 0:
                    text.insert(at, 1, c);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = c;
            }
        }
        if (cache.Bind(text)) ++taken;
        ExpectAgrees(cache, text);
        if (HasFailure()) return;
    }
    EXPECT_GT(taken, 1000);  // the mangled texts include many the cache answers
}

}  // namespace
}  // namespace jet::query
