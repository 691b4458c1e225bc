// tests/database/merge_languages_test.cpp
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "testlib/product/merge_env.h"

namespace {

using namespace testlib;

using jet::Value;
using testlib::ProjectFixture;

// Each new language gets a column in all of these tables. The order matters to the partial failure
// test below, where an error in the second table leaves the first changed and the third untouched.
const char* const kLanguageTables[] = {"TidxTexts", "TidxTextFlags", "TidxFontClasses"};

// Returns a copy of the first row with this LCID, because the table read here is gone once the
// function returns. No match gives nullopt, so callers can test for a missing language directly.
std::optional<testlib::FixtureRow> LanguageRow(const std::string& file, int32_t lcid) {
    for (const auto& row : testlib::ReadTable(file, "TcfgLanguages")) {
        if (row.at("LCID") == Value::Long(lcid)) return row;
    }
    return std::nullopt;
}

// Holds column names such as "L1033", not bare LCIDs. The tests read it after Close, so closing
// must not empty the dictionary.
std::vector<std::string> NewLanguages() { return MAccessDatabase::mdicNewLanguages.Keys(); }

using LanguageMergeTest = MergeTest;

TEST_F(LanguageMergeTest, AddsTheClientsMissingLanguagesInClientOrder) {
    ProjectFixture server({1031, 1040});
    // Starts without languages so that each row below can have its own layout and font.
    ProjectFixture client({}, "", "");
    client.LanguageRow(Value::Long(1036), Value::Text("fr"), Value::Text("Tahoma"));
    client.LanguageRow(Value::Long(1031), Value::Text("de-CH"), Value::Text("Verdana"));  // both hold it
    // A layout with "|" is carried whole; a Null font becomes empty text.
    client.LanguageRow(Value::Long(1033), Value::Text("en|US"), Value());
    ASSERT_TRUE(Write(server, client));
    Open(true);

    EXPECT_TRUE(MAccessDatabase::AddNewLanguagesToSingle());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    // The client's row order counts, not the numeric one: 1036 comes before 1033, and 1031 is left
    // out because the server has it.
    EXPECT_EQ(NewLanguages(), (std::vector<std::string>{"L1036", "L1033"}));
    auto french = LanguageRow(SingleFile(), 1036);
    ASSERT_TRUE(french);
    EXPECT_EQ(french->at("KBLayout"), Value::Text("fr"));
    EXPECT_EQ(french->at("Font"), Value::Text("Tahoma"));
    auto english = LanguageRow(SingleFile(), 1033);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->at("KBLayout"), Value::Text("en|US"));
    EXPECT_EQ(english->at("Font"), Value::Text(""));
    // A language both hold keeps the server's definition even with client data kept.
    auto german = LanguageRow(SingleFile(), 1031);
    ASSERT_TRUE(german);
    EXPECT_EQ(german->at("KBLayout"), Value::Text("de"));
    EXPECT_EQ(german->at("Font"), Value::Text("Arial"));
    // The server-only language stays.
    EXPECT_TRUE(LanguageRow(SingleFile(), 1040));
    // Two server languages and three client languages with one in common make 2 + 3 - 1 = 4.
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TcfgLanguages").size(), 4u);

    for (const char* table : kLanguageTables) {
        SCOPED_TRACE(table);
        std::vector<std::string> columns = testlib::ColumnNames(SingleFile(), table);
        // Guards the index arithmetic below, as size() - 2 would wrap around on a shorter list.
        ASSERT_GE(columns.size(), 2u);
        // Appended after the existing columns, in the order the client lists the languages.
        EXPECT_EQ(columns[columns.size() - 2], "L1036");
        EXPECT_EQ(columns[columns.size() - 1], "L1033");
        for (const char* name : {"L1036", "L1033"}) {
            jet::schema::ColumnDef column = testlib::ColumnDefinition(SingleFile(), table, name);
            EXPECT_EQ(column.type, jet::ColumnType::kText);
            EXPECT_EQ(column.size(), 255);
            const bool texts = std::string(table) == "TidxTexts";
            // TidxTexts allows empty text and does not require a value; the other two tables are
            // the reverse. Comparing with a filled optional also makes a property that was not
            // stored at all fail.
            EXPECT_EQ(column.properties.allow_zero_length, std::optional<bool>(texts));
            EXPECT_EQ(column.properties.required, std::optional<bool>(!texts));
            ASSERT_TRUE(column.properties.default_value);
            // The empty text may be stored as its expression "" or as nothing at all.
            if (texts) {
                EXPECT_TRUE(*column.properties.default_value == "\"\"" ||
                            column.properties.default_value->empty())
                    << *column.properties.default_value;
            } else {
                // These columns refuse empty text and require a value, so they need a default that
                // is not empty.
                EXPECT_EQ(*column.properties.default_value, "0");
            }
        }
    }
    EXPECT_EQ(testlib::CheckDatabase(SingleFile()), std::vector<std::string>{});
}

// Only the set of LCIDs decides whether there is work to do. The client's different order, layout
// and font must not cause a single write.
TEST_F(LanguageMergeTest, SameLanguagesChangeNothing) {
    ProjectFixture server({1031, 1033});
    ProjectFixture client({1033, 1031}, "xx", "Other");
    ASSERT_TRUE(Write(server, client));
    // Taken before Open, so a change made by merely opening or closing the file would be noticed
    // too.
    const auto before = testlib::FileBytes(SingleFile());
    Open(true);
    EXPECT_TRUE(MAccessDatabase::AddNewLanguagesToSingle());
    Close();
    EXPECT_TRUE(NewLanguages().empty());
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    EXPECT_EQ(testlib::FileBytes(SingleFile()), before);
}

// 1033 is missing from the server and would normally be added. The duplicate has to be noticed
// before the first write, so neither the dictionary nor the language table may show it.
TEST_F(LanguageMergeTest, TwoRowsWithOneLcidStopBeforeAnythingIsAdded) {
    ProjectFixture server({1031});
    ProjectFixture client({1033});
    client.Table("TcfgLanguages").DropIndex("LCID");  // no unique index to stop the fixture
    client.LanguageRow(Value::Long(1033), Value::Text("en"), Value::Text("Arial"));
    ASSERT_TRUE(Write(server, client));
    Open(true);
    EXPECT_FALSE(MAccessDatabase::AddNewLanguagesToSingle());
    Close();
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"AddNewLanguagesToSingle"}) << Boxes();
    EXPECT_TRUE(NewLanguages().empty());
    EXPECT_FALSE(LanguageRow(SingleFile(), 1033));
}

// The language row and the TidxTexts column for 1033 are added, then TidxTextFlags fails on the
// existing name. Nothing is rolled back, and 1036 is not started.
TEST_F(LanguageMergeTest, AColumnThatExistsAlreadyLeavesTheLanguagePartlyAdded) {
    ProjectFixture server({1031});
    // The text flags already have a column of the new language's name.
    server.Table("TidxTextFlags").AddColumn(testlib::TextColumn("L1033", 510, true));
    ProjectFixture client({1031, 1033, 1036});
    ASSERT_TRUE(Write(server, client));
    Open(true);
    EXPECT_FALSE(MAccessDatabase::AddNewLanguagesToSingle());
    Close();
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"AddNewLanguagesToSingle"}) << Boxes();
    EXPECT_EQ(NumberAndBlanks(ui_.boxes()[0].text), std::make_pair(std::string("3191"), size_t{5}))
        << Boxes();
    // The steps before the failing one stay; the languages after it are not handled.
    EXPECT_EQ(NewLanguages(), std::vector<std::string>{"L1033"});
    EXPECT_TRUE(LanguageRow(SingleFile(), 1033));
    EXPECT_FALSE(LanguageRow(SingleFile(), 1036));
    auto texts = testlib::ColumnNames(SingleFile(), "TidxTexts");
    EXPECT_EQ(texts.back(), "L1033");
    auto classes = testlib::ColumnNames(SingleFile(), "TidxFontClasses");
    // TidxFontClasses comes after the failing table, so it must not have received the column.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "L1033"), 0);
    // Even half added, the language must leave a file in which the check finds no problems.
    EXPECT_EQ(testlib::CheckDatabase(SingleFile()), std::vector<std::string>{});
}

}  // namespace
