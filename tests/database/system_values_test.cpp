// tests/database/system_values_test.cpp
#include <gtest/gtest.h>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "testlib/product/merge_env.h"

namespace {

using namespace testlib;

using jet::Value;
using testlib::ProjectFixture;

// Value (or Entry) of every TcfgSystem row, in row order, as "Section/Entry=Value".
std::vector<std::string> Settings(const std::string& file) {
    // ReadTable's order is kept and duplicates stay, so a caller that compares the whole vector
    // also checks row order and that no row was added or dropped.
    std::vector<std::string> lines;
    for (const auto& row : testlib::ReadTable(file, "TcfgSystem")) {
        lines.push_back(TextOf(row.at("Section")) + "/" + TextOf(row.at("Entry")) + "=" +
                        TextOf(row.at("Value")));
    }
    return lines;
}

using SystemValuesTest = MergeTest;

// The single database is expected to hold the server's rows with only the project-specific values
// rewritten. ChangeSystemValues takes the new name and path from module variables, which is why
// they are set before the call.
TEST_F(SystemValuesTest, GlobalSettingsDescribeTheSingleProject) {
    ProjectFixture server({1031});
    server.Setting("Global", "ProjectName", "Plant");
    server.Setting("GLOBAL", "projectpath", "C:\\Projekte\\Plant");  // found without regard to case
    server.Setting("Global", "ProjectType", "Server");
    server.Setting("Global", "ProjectTemplate", "Server2");
    // ProjectTemplate2 is missing: it stays missing.
    server.Setting("Global", "DesignerProject", "Plant.vbp");
    // The first DesignerProject row goes from "Plant.vbp" to "Line1.vbg", so the extension changes
    // along with the name, while this duplicate must come out untouched.
    server.Setting("Global", "DesignerProject", "second row");  // only the first found changes
    server.Setting("Other", "ProjectName", "Plant");            // another section is not touched
    ProjectFixture client({1031});
    // A decoy: "ClientName" must not turn up in the result, because the client's own settings play
    // no part here.
    client.Setting("Global", "ProjectName", "ClientName");
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    MAccessDatabase::msSingleName = "Line1";
    MAccessDatabase::msSinglePath = "C:\\Projekte\\Line1";

    EXPECT_TRUE(MAccessDatabase::ChangeSystemValues());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    // Comparing the complete list also proves that nothing was inserted: seven server rows go in
    // and seven come out, with no row for the missing ProjectTemplate2.
    EXPECT_EQ(Settings(SingleFile()), (std::vector<std::string>{
                                          "Global/ProjectName=Line1",
                                          "GLOBAL/projectpath=C:\\Projekte\\Line1",
                                          "Global/ProjectType=Single",
                                          "Global/ProjectTemplate=Single2",
                                          "Global/DesignerProject=Line1.vbg",
                                          "Global/DesignerProject=second row",
                                          "Other/ProjectName=Plant",
                                      }));
}

TEST_F(SystemValuesTest, AFailingSettingIsReportedWithThreeBlanksAndTheOthersStillChange) {
    ProjectFixture server({1031});
    server.Setting("Global", "ProjectName", "Plant");
    server.Setting("Global", "ProjectType", "Server");
    ProjectFixture client({1031});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    // Longer than the Value column holds.
    MAccessDatabase::msSingleName = std::string(300, 'x');

    // The result is still true although one setting fails: the error is reported for that setting
    // alone and the stage carries on.
    EXPECT_TRUE(MAccessDatabase::ChangeSystemValues());
    Close();

    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"EditiereSystemInfo"}) << Boxes();
    const std::string& text = ui_.boxes()[0].text;
    EXPECT_EQ(NumberAndBlanks(text), std::make_pair(std::string("3163"), size_t{3})) << text;
    // ProjectName keeps "Plant" because its update failed, while ProjectType, the later row, has
    // already become "Single".
    EXPECT_EQ(Settings(SingleFile()),
              (std::vector<std::string>{"Global/ProjectName=Plant", "Global/ProjectType=Single"}));
}

TEST_F(SystemValuesTest, FormulaReferencesMoveToTheFormulaProject) {
    struct Case {
        const char* before;
        const char* after;
    };
    // What is replaced is the server name plus its dot, here "Plant.", by "Line1_Formula.". A hit
    // counts only if the character before it cannot belong to a longer project name: the "r" in
    // "OtherPlant.Calc" and the "_" in "My_Plant.Calc" block it, whereas ";", "=" and a blank do
    // not. So "Plant.A;Plant.B" changes twice.
    const Case kCases[] = {
        // before                    after                                  why
        {"Plant.Calc", "Line1_Formula.Calc"},                    // the reference begins the text
        {"plant.Calc", "Line1_Formula.Calc"},                    // the prefix is found ignoring case
        {"PLANT.calc", "Line1_Formula.calc"},                    // the rest keeps its case
        {"OtherPlant.Calc", "OtherPlant.Calc"},                  // another project's name ends in Plant
        {"My_Plant.Calc", "My_Plant.Calc"},                      // "_" is part of a project name
        {"Plant.A;Plant.B", "Line1_Formula.A;Line1_Formula.B"},  // every reference, left to right
        {"=Plant.A+ plant.B", "=Line1_Formula.A+ Line1_Formula.B"},
        {"Calc", "Calc"},    // no prefix: unchanged, still saved
        {"Plant", "Plant"},  // the prefix includes the dot
        {"", ""},
    };
    ProjectFixture server({1031});
    // Each case is stored twice, as an Entry in TcfgSystem and as a ProgID in TvbfFormulas, since
    // ChangeFormulaValues has to rewrite both. Adding them in the same order lets one index
    // address a case in both tables later.
    for (const Case& c : kCases) {
        server.Setting("FormulaComponents", c.before, "1");
        server.Formula("F", Value::Text(c.before));
    }
    // These two rows must stay behind the loop: the checks at the end find them at the indices
    // right after the last case.
    server.Setting("formulacomponents", "Plant.X", "1");  // the section ignoring case
    server.Setting("Global", "Plant.Calc", "1");          // other sections never change
    ProjectFixture client({1031});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    MAccessDatabase::msServerName = "Plant";
    MAccessDatabase::msSingleName = "Line1";

    EXPECT_TRUE(MAccessDatabase::ChangeFormulaValues());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto settings = testlib::ReadTable(SingleFile(), "TcfgSystem");
    auto formulas = testlib::ReadTable(SingleFile(), "TvbfFormulas");
    // With ten cases this expects 12 settings and 10 formulas. ASSERT rather than EXPECT ends the
    // test before the loop below could index past the end of a shorter table.
    ASSERT_EQ(settings.size(), std::size(kCases) + 2);
    ASSERT_EQ(formulas.size(), std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].before);
        EXPECT_EQ(settings[i].at("Entry"), Value::Text(kCases[i].after));
        EXPECT_EQ(formulas[i].at("ProgID"), Value::Text(kCases[i].after));
    }
    // Index 10 is the row with the lower-case section name, which changes. Index 11 lies in
    // "Global" and keeps "Plant.Calc" although its text would match.
    EXPECT_EQ(settings[std::size(kCases)].at("Entry"), Value::Text("Line1_Formula.X"));
    EXPECT_EQ(settings[std::size(kCases) + 1].at("Entry"), Value::Text("Plant.Calc"));
}

// Ignoring case has to cover umlauts too: "ANLAGE_SÜD." matches the server name "Anlage_Süd". In
// the second formula the name follows "ß", which counts as part of a longer project name, so that
// reference stays.
TEST_F(SystemValuesTest, GermanServerNamesMatchWithoutRegardToCase) {
    ProjectFixture server({1031});
    server.Formula("F", Value::Text("ANLAGE_SÜD.Regler"));
    server.Formula("F", Value::Text("GroßAnlage_Süd.Regler"));
    ProjectFixture client({1031});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    MAccessDatabase::msServerName = "Anlage_Süd";
    MAccessDatabase::msSingleName = "Linie_Ö";
    EXPECT_TRUE(MAccessDatabase::ChangeFormulaValues());
    Close();
    auto formulas = testlib::ReadTable(SingleFile(), "TvbfFormulas");
    ASSERT_EQ(formulas.size(), 2u);
    EXPECT_EQ(formulas[0].at("ProgID"), Value::Text("Linie_Ö_Formula.Regler"));
    EXPECT_EQ(formulas[1].at("ProgID"), Value::Text("GroßAnlage_Süd.Regler"));
}

TEST_F(SystemValuesTest, ANullReferenceEndsTheStageThere) {
    ProjectFixture server({1031});
    server.Table("TcfgSystem")
        .Row({{"ID", Value::Long(1)},
              {"Section", Value::Text("FormulaComponents")},
              {"Entry", Value::Text("Plant.A")}});
    // Leaving out the Entry column makes it Null in this row. It sits between two ordinary
    // references so that the test can tell what was done before the failure from what was never
    // reached.
    server.Table("TcfgSystem").Row({{"ID", Value::Long(2)}, {"Section", Value::Text("FormulaComponents")}});
    server.Table("TcfgSystem")
        .Row({{"ID", Value::Long(3)},
              {"Section", Value::Text("FormulaComponents")},
              {"Entry", Value::Text("Plant.B")}});
    server.Formula("F", Value::Text("Plant.C"));
    ProjectFixture client({1031});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    // msServerName is not assigned in this test, yet "Plant.A" is expected to change, so the test
    // depends on the variable already holding "Plant" at this point.
    MAccessDatabase::msSingleName = "Line1";

    // Unlike a single failing setting in ChangeSystemValues, a Null reference makes the whole
    // stage return false.
    EXPECT_FALSE(MAccessDatabase::ChangeFormulaValues());
    Close();

    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"ChangeFormulaValues"}) << Boxes();
    EXPECT_EQ(NumberAndBlanks(ui_.boxes()[0].text), std::make_pair(std::string("94"), size_t{3})) << Boxes();
    auto settings = testlib::ReadTable(SingleFile(), "TcfgSystem");
    ASSERT_EQ(settings.size(), 3u);
    // Work done before the failure is kept, not rolled back: row 1 has its new reference, while
    // row 3 still reads "Plant.B".
    EXPECT_EQ(settings[0].at("Entry"), Value::Text("Line1_Formula.A"));
    EXPECT_EQ(settings[2].at("Entry"), Value::Text("Plant.B"));
    // The settings are handled before the formulas, so the early end leaves even a valid formula
    // reference unchanged.
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TvbfFormulas")[0].at("ProgID"), Value::Text("Plant.C"));
}

}  // namespace
