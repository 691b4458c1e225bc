// tests/database/merge_fonts_test.cpp
#include <gtest/gtest.h>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "testlib/product/merge_env.h"

namespace {

using namespace testlib;

using jet::Value;
using testlib::FixtureRow;
using testlib::ProjectFixture;

// The result points into rows, so it is valid only while the caller's vector lives and is not
// changed. With duplicates the first row in table order wins. No match gives null, which callers
// check with ASSERT_TRUE before they dereference.
const FixtureRow* ByName(const std::vector<FixtureRow>& rows, const std::string& column, const Value& value) {
    for (const auto& row : rows) {
        if (row.at(column) == value) return &row;
    }
    return nullptr;
}

// The data-precedence choice, both ways.
class FlatMergeTest : public MergeTest, public ::testing::WithParamInterface<bool> {
 protected:
    // True means that client values replace server values where both sides hold a row. Tests pass
    // it to OpenWithLanguages and branch on it again for the expected values, so the setting of
    // the run and the expectations stay in step.
    bool KeepClient() const { return GetParam(); }
};

// Fonts are matched by name without regard to case. Two server rows and four client rows, two of
// which find a row already present, leave 2 + 4 - 2 = 4 rows.
TEST_P(FlatMergeTest, Fonts) {
    ProjectFixture server({1031});
    server.Font("Arial", "Arial", 10, false);
    // No client font has this name, so the row must come through unchanged under either
    // precedence.
    server.Font("Server Only", "Courier", 8, false);
    ProjectFixture client({1031});
    client.Font("ARIAL", "Arial Narrow", 12, true);  // the same font: names differ only in case
    client.Font("Client New", "Tahoma", 9, false);
    client.Font("client NEW", "Verdana", 11, true);  // finds the row just added
    // The row is built cell by cell because FaceName and the other cells have to stay unset. The
    // apostrophe checks that a quote in a name gets through the lookup and the insert.
    client.Table("TidxFonts")
        .Row({{"ID", Value::Long(4)}, {"Name", Value::Text("O'Brien")}});  // Nulls stay Null
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(KeepClient());

    EXPECT_TRUE(MAccessDatabase::AddClientFontsToSingle());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    // The table is read from the file after Close, so the checks see what was stored. The indexes
    // below expect the server's rows first and then the added rows in client order.
    auto fonts = testlib::ReadTable(SingleFile(), "TidxFonts");
    // A wrong count must stop the test here, since the index accesses below would run past the end
    // of a shorter vector.
    ASSERT_EQ(fonts.size(), 4u);
    // Server rows keep their IDs; rows the client brings are numbered by the single database.
    EXPECT_EQ(fonts[0].at("ID"), Value::Long(1));
    EXPECT_EQ(fonts[1].at("Name"), Value::Text("Server Only"));
    EXPECT_EQ(fonts[1].at("FaceName"), Value::Text("Courier"));
    // "Client New" takes 3, the next number after the server's two rows. "client NEW" lands in
    // that same row and uses up no number, which leaves 4 for "O'Brien".
    EXPECT_EQ(fonts[2].at("ID"), Value::Long(3));
    EXPECT_EQ(fonts[3].at("ID"), Value::Long(4));
    EXPECT_EQ(fonts[3].at("Name"), Value::Text("O'Brien"));
    EXPECT_TRUE(fonts[3].at("FaceName").is_null());
    // Precedence also decides between two client rows with one name: with client data kept the
    // later "client NEW" overwrites the row that "Client New" added, otherwise the first one
    // stays.
    if (KeepClient()) {
        // The client's values, its form of the name included.
        EXPECT_EQ(fonts[0].at("Name"), Value::Text("ARIAL"));
        EXPECT_EQ(fonts[0].at("FaceName"), Value::Text("Arial Narrow"));
        EXPECT_EQ(fonts[0].at("Size"), Value::Integer(12));
        EXPECT_EQ(fonts[2].at("Name"), Value::Text("client NEW"));
        EXPECT_EQ(fonts[2].at("FaceName"), Value::Text("Verdana"));
    } else {
        EXPECT_EQ(fonts[0].at("Name"), Value::Text("Arial"));
        EXPECT_EQ(fonts[0].at("FaceName"), Value::Text("Arial"));
        EXPECT_EQ(fonts[0].at("Size"), Value::Integer(10));
        EXPECT_EQ(fonts[2].at("Name"), Value::Text("Client New"));
        EXPECT_EQ(fonts[2].at("FaceName"), Value::Text("Tahoma"));
    }
    EXPECT_EQ(testlib::CheckDatabase(SingleFile()), std::vector<std::string>{});
}

// L1031 exists on both sides and follows the precedence. L1033 comes from the client alone, so its
// value must arrive even when server data is kept.
TEST_P(FlatMergeTest, FontClassesWriteNullAsZeroAndServerDataKeepAllButNewLanguages) {
    ProjectFixture server({1031});
    server.FontClass("Standard", 1, {{1031, Value::Text("server de")}});
    server.FontClass("Server Only", 2, {{1031, Value::Text("only")}});
    ProjectFixture client({1031, 1033});
    // FontID Null: written as the number 0 into the existing class with client data kept.
    client.Table("TidxFontClasses")
        .Row({{"ID", Value::Long(10)},
              {"Name", Value::Text("STANDARD")},
              {"L1031", Value::Text("client de")},
              {"L1033", Value::Text("client en")}});
    // No server class has this name, so the row is inserted. It carries an explicit FontID of 0,
    // unlike the next one, which leaves FontID unset.
    client.FontClass("Titel", 0, {{1031, Value::Text("titel de")}, {1033, Value::Text("title en")}});
    // A new class keeps a Null as Null.
    client.Table("TidxFontClasses")
        .Row({{"ID", Value::Long(11)},
              {"Name", Value::Text("Leer")},
              {"L1031", Value::Text("x")},
              {"L1033", Value::Text("y")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(KeepClient());

    EXPECT_TRUE(MAccessDatabase::AddClientFontClassesToSingle());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto classes = testlib::ReadTable(SingleFile(), "TidxFontClasses");
    ASSERT_EQ(classes.size(), 4u);
    // The server's rows stay in front, so index 0 is still the class that began as "Standard". The
    // added classes are looked up by name further down, which leaves their order open.
    const FixtureRow& standard = classes[0];
    if (KeepClient()) {
        EXPECT_EQ(standard.at("Name"), Value::Text("STANDARD"));
        // A client Null is written as the number 0.
        EXPECT_EQ(standard.at("FontID"), Value::Long(0));
        EXPECT_EQ(standard.at("L1031"), Value::Text("client de"));
    } else {
        EXPECT_EQ(standard.at("Name"), Value::Text("Standard"));
        EXPECT_EQ(standard.at("FontID"), Value::Long(1));
        EXPECT_EQ(standard.at("L1031"), Value::Text("server de"));
    }
    // The language the single database lacked takes the client's value either way.
    EXPECT_EQ(standard.at("L1033"), Value::Text("client en"));
    // This class has no client row, so its text stays whatever the precedence.
    EXPECT_EQ(classes[1].at("L1031"), Value::Text("only"));
    const FixtureRow* title = ByName(classes, "Name", Value::Text("Titel"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->at("L1033"), Value::Text("title en"));
    const FixtureRow* empty = ByName(classes, "Name", Value::Text("Leer"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->at("FontID").is_null());
}

// A Null in a column that is new to the single database is written as zero even though the class
// already exists and server data may be kept. L1031 in the same row still follows the precedence.
TEST_P(FlatMergeTest, FontClassNullInANewLanguageBecomesZero) {
    ProjectFixture server({1031});
    server.FontClass("Standard", 1, {{1031, Value::Text("server de")}});
    ProjectFixture client({1031, 1033});
    // L1033 is reached by position, so a column added behind it would make this relax the wrong
    // one and the Null below would no longer be allowed for.
    client.Table("TidxFontClasses").definition.columns.back().properties.required =
        false;  // the client lets it be Null
    // No text is given for 1033, which leaves L1033 Null in this row.
    client.FontClass("Standard", 1, {{1031, Value::Text("client de")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(KeepClient());
    EXPECT_TRUE(MAccessDatabase::AddClientFontClassesToSingle());
    Close();
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto classes = testlib::ReadTable(SingleFile(), "TidxFontClasses");
    ASSERT_EQ(classes.size(), 1u);
    // The column holds text, so the zero arrives as the string "0" and not as a number. Both
    // parameter values expect the same result, because the server had no L1033 value to protect.
    EXPECT_EQ(classes[0].at("L1033"), Value::Text("0"));
    EXPECT_EQ(classes[0].at("L1031"), Value::Text(KeepClient() ? "client de" : "server de"));
}

// Rows are matched by TextID and not by ID: the client's flag 200 has ID 4 but lands in the
// server's second row. Three of the four client rows find a row, so 2 + 4 - 3 = 3 remain.
TEST_P(FlatMergeTest, TextFlagsMatchByTextIdAndCopyNullAsNull) {
    ProjectFixture server({1031});
    server.TextFlag(Value::Long(100), 1, {{1031, Value::Text("s100")}});
    server.TextFlag(Value::Long(200), 2, {{1031, Value::Text("s200")}});
    ProjectFixture client({1031, 1033});
    client.TextFlag(Value::Long(100), 5, {{1031, Value::Text("c100")}, {1033, Value::Text("e100")}});
    client.TextFlag(Value::Long(300), 6, {{1031, Value::Text("c300")}, {1033, Value::Text("e300")}});
    // The same TextID comes twice within the client. The values differ from the row before, so the
    // checks can tell which of the two was kept.
    client.TextFlag(Value::Long(300), 7, {{1031, Value::Text("twin")}, {1033, Value::Text("twin")}});
    // Flags Null: a Null travels as Null into an existing row with client data kept.
    client.Table("TidxTextFlags")
        .Row({{"ID", Value::Long(4)},
              {"TextID", Value::Long(200)},
              {"L1031", Value::Text("c200")},
              {"L1033", Value::Text("e200")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(KeepClient());

    EXPECT_TRUE(MAccessDatabase::AddTextFlagsToSingle());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto flags = testlib::ReadTable(SingleFile(), "TidxTextFlags");
    ASSERT_EQ(flags.size(), 3u);
    const FixtureRow& f100 = flags[0];
    const FixtureRow& f200 = flags[1];
    const FixtureRow& f300 = flags[2];
    // The added row must follow the two server rows, since the later checks on f300 rely on this
    // index.
    EXPECT_EQ(f300.at("TextID"), Value::Long(300));
    EXPECT_EQ(f100.at("L1033"), Value::Text("e100"));
    EXPECT_EQ(f200.at("L1033"), Value::Text("e200"));
    if (KeepClient()) {
        EXPECT_EQ(f100.at("Flags"), Value::Long(5));
        EXPECT_EQ(f100.at("L1031"), Value::Text("c100"));
        EXPECT_TRUE(f200.at("Flags").is_null());
        // The second client flag with TextID 300 found the row just added.
        EXPECT_EQ(f300.at("Flags"), Value::Long(7));
        EXPECT_EQ(f300.at("L1031"), Value::Text("twin"));
    } else {
        EXPECT_EQ(f100.at("Flags"), Value::Long(1));
        EXPECT_EQ(f100.at("L1031"), Value::Text("s100"));
        EXPECT_EQ(f200.at("Flags"), Value::Long(2));
        EXPECT_EQ(f300.at("Flags"), Value::Long(6));
        EXPECT_EQ(f300.at("L1031"), Value::Text("c300"));
        // New-language columns still take the twin's values.
        EXPECT_EQ(f300.at("L1033"), Value::Text("twin"));
    }
}

// Each TEST_P above runs once per value, under names such as
// Precedence/FlatMergeTest.Fonts/ClientDataKept. The suffixes must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Precedence, FlatMergeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ClientDataKept" : "ServerDataKept"; });

using FlatMergeErrorTest = MergeTest;

// The column is unknown to the single table, so the pass already fails on "First" and "Second" is
// not tried. The failure shows as a false result and one message box, and it does not block other
// stages.
TEST_F(FlatMergeErrorTest, AClientColumnTheSingleTableLacksEndsTheFontPass) {
    ProjectFixture server({1031});
    ProjectFixture client({1031});
    client.Font("First", "Arial", 10, false);
    client.Table("TidxFonts").AddColumn(testlib::NewColumn("Underline", jet::ColumnType::kInteger));
    client.Font("Second", "Arial", 10, false);
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    EXPECT_FALSE(MAccessDatabase::AddClientFontsToSingle());
    // The later stages still work.
    EXPECT_TRUE(MAccessDatabase::AddClientFontClassesToSingle());
    Close();
    // This has to be an ASSERT, because the next check reads boxes()[0] and needs at least one
    // box.
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"AddClientFontsToSingle"}) << Boxes();
    // Comparing the number and the count of blanks pins down which error was reported without
    // tying the test to the full wording of the message.
    EXPECT_EQ(NumberAndBlanks(ui_.boxes()[0].text), std::make_pair(std::string("3265"), size_t{5}))
        << Boxes();
    // The row being written when the error struck is not saved.
    EXPECT_TRUE(testlib::ReadTable(SingleFile(), "TidxFonts").empty());
}

// The client rows are handled in order: 10 is saved, the Null ends the pass, and 30 is not
// reached.
TEST_F(FlatMergeErrorTest, ANullTextIdEndsTheTextFlagPassAfterTheRowsBeforeIt) {
    ProjectFixture server({1031});
    ProjectFixture client({1031});
    client.TextFlag(Value::Long(10), 1, {{1031, Value::Text("a")}});
    client.TextFlag(Value(), 2, {{1031, Value::Text("b")}});
    client.TextFlag(Value::Long(30), 3, {{1031, Value::Text("c")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    EXPECT_FALSE(MAccessDatabase::AddTextFlagsToSingle());
    Close();
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"AddTextFlagsToSingle"}) << Boxes();
    auto flags = testlib::ReadTable(SingleFile(), "TidxTextFlags");
    // One row means that the flag saved before the error is not rolled back and that nothing after
    // it was added.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].at("TextID"), Value::Long(10));
}

// The stages fail independently. Only the text flag stage needs the dropped table, so the system
// values, fonts and font classes must still be merged although opening has already reported an
// error.
TEST_F(FlatMergeErrorTest, AMissingClientTableFailsOnlyTheStagesThatNeedIt) {
    ProjectFixture server({1031});
    server.Setting("Global", "ProjectType", "Server");
    ProjectFixture client({1031});
    client.Font("Arial", "Arial", 10, false);
    client.FontClass("Standard", 1, {{1031, Value::Text("x")}});
    client.DropTable("TidxTextFlags");
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);  // OpenRecorsets reports the missing table as its last action
    EXPECT_TRUE(MAccessDatabase::ChangeSystemValues());
    EXPECT_TRUE(MAccessDatabase::AddClientFontsToSingle());
    EXPECT_TRUE(MAccessDatabase::AddClientFontClassesToSingle());
    EXPECT_FALSE(MAccessDatabase::AddTextFlagsToSingle());
    Close();
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping,
    // so the comma between the two titles would split the macro argument.
    EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"OpenRecorsets", "AddTextFlagsToSingle"})) << Boxes();
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxFonts").size(), 1u);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxFontClasses").size(), 1u);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TcfgSystem")[0].at("Value"), Value::Text("Single"));
}

// Here the gap comes so early in opening that no client table gets registered. Stages that read
// client tables then fail, while a stage that works on the single database's own system table
// still succeeds.
TEST_F(FlatMergeErrorTest, AClientWithoutTcfgSystemRegistersOnlyTheSinglesSystemSet) {
    ProjectFixture server({1031});
    server.Setting("Global", "ProjectType", "Server");
    ProjectFixture client({1031});
    client.DropTable("TcfgSystem");
    // The client does have a font table with a row in it, so the failure of the font stage below
    // comes from the interrupted opening and not from a lack of fonts.
    client.Font("Arial", "Arial", 10, false);
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    // Checked before any stage runs: the single database's TcfgSystem is registered, and the
    // failure on the client's table stops the rest.
    EXPECT_EQ(MAccessDatabase::mdicSingleTables.Keys(), std::vector<std::string>{"TcfgSystem"});
    EXPECT_TRUE(MAccessDatabase::mdicClientTables.Keys().empty());
    // Needs nothing from the client, so it still turns "Server" into "Single", as the last check
    // confirms.
    EXPECT_TRUE(MAccessDatabase::ChangeSystemValues());
    EXPECT_FALSE(MAccessDatabase::AddClientFontsToSingle());
    Close();
    EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"OpenRecorsets", "AddClientFontsToSingle"})) << Boxes();
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TcfgSystem")[0].at("Value"), Value::Text("Single"));
}

}  // namespace
