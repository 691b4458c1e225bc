// tests/database/merge_driver_test.cpp
#include <gtest/gtest.h>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "support/MResourceTable.h"
#include "testlib/product/merge_env.h"

namespace {

using namespace testlib;

using jet::Value;
using testlib::ProjectFixture;

// The wizard's progress area, recording every status text and bar value it is given.
class StatusForm : public platform::ui::Form, public platform::ui::FormObserver {
 public:
    // Observing starts in the constructor body, after the label, the bar and the recording fields
    // below have been built, so no callback can reach a member that does not exist yet.
    StatusForm() : platform::ui::Form("FCentral") { SetObserver(this); }
    void ControlChanged(platform::ui::Control& control, platform::ui::Property property) override {
        if (&control == &lblInfo && property == platform::ui::Property::kCaption)
            captions.push_back(lblInfo.Caption());
        // A step fills the bar once: from empty to full.
        if (&control == &pgs && property == platform::ui::Property::kValue) {
            // Counts only a direct jump from 0 to 1: the values 0, 1, 0, 1 make two fills, while
            // 0, 0.5, 1 makes none, because the value before 1 was not 0.
            if (last_value == 0 && pgs.Value() == 1) ++filled;
            last_value = pgs.Value();
        }
    }
    void FormChanged(platform::ui::Property) override {}

    platform::ui::Label lblInfo{*this, "lblInfo"};
    platform::ui::ProgressBar pgs{*this, "pgs"};
    std::vector<std::string> captions;
    int filled = 0;
    float last_value = 0;
};

// Compared as a whole list, so a stage that is missing, repeated or out of order fails the test.
// There are eight texts, matching the eight bar fills expected below.
const std::vector<std::string> kStatusTexts = {
    "Die Projektsprachen werden bearbeitet.", "Die Systemdaten werden bearbeitet.",
    "Die Formula Daten werden bearbeitet.",   "Die Benutzertexte werden bearbeitet.",
    "Die Systemtexte werden bearbeitet.",     "Die Fonts werden bearbeitet.",
    "Die Fontsklassen werden bearbeitet.",    "Die TextFlags werden bearbeitet.",
};

class DriverTest : public MergeTest {
 protected:
    void SetUp() override {
        MergeTest::SetUp();
        MResourceTable::FillMessageTable();
    }
    // Both databases lie in the test's own directory under the names Single and Client; only the
    // choice of whose data wins varies between tests.
    bool Run(bool keep_client_data) {
        const std::string dir = testlib::WindowsPath(dir_.path());
        return MAccessDatabase::CopyClientDatabaseData(form_, dir, "Single", dir, "Client", "Z:\\unused",
                                                       "Plant", keep_client_data);
    }
    // Captions and fills add up over several Run calls in one test, as nothing resets them. Only
    // tests that call Run once compare them with kStatusTexts.
    StatusForm form_;
};

// The two sides share no item, so each count below is a plain sum: two server texts and two client
// texts make 4, and the single font, class and text flag can only come from the client.
TEST_F(DriverTest, StagesAnnounceThemselvesInOrderAndEverythingIsClosed) {
    ProjectFixture server({1031});
    server.Text(server.SystemRoot(), "S", Value(), Value(), {{1031, Value::Text("s")}});
    server.Text(server.UserRoot(), "U", Value(), Value(), {{1031, Value::Text("u")}});
    server.Setting("Global", "ProjectType", "Server");
    ProjectFixture client({1031, 1033});
    client.Text(client.SystemRoot(), "Sys", Value(), Value(), {{1031, Value::Text("s")}});
    client.Text(client.UserRoot(), "Usr", Value(), Value(), {{1031, Value::Text("u")}});
    client.Font("Arial", "Arial", 10, false);
    client.FontClass("K", 1, {{1031, Value::Text("k")}, {1033, Value::Text("k")}});
    client.TextFlag(Value::Long(1), 1, {{1031, Value::Text("f")}, {1033, Value::Text("f")}});
    ASSERT_TRUE(Write(server, client));

    EXPECT_TRUE(Run(false));

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    EXPECT_EQ(form_.captions, kStatusTexts);
    EXPECT_EQ(form_.filled, 8);
    // The dictionaries and database handles are module state that outlives the call, so they must
    // be empty again when the driver returns.
    EXPECT_TRUE(MAccessDatabase::mdicSingleTables.Keys().empty());
    EXPECT_TRUE(MAccessDatabase::mdicClientTables.Keys().empty());
    EXPECT_TRUE(MAccessDatabase::mdbSingle.IsNothing());
    EXPECT_TRUE(MAccessDatabase::mdbClient.IsNothing());
    EXPECT_EQ(MAccessDatabase::msSeparator, "\xC2\x81");
    // Server data kept: the client's items the single database lacked are still added.
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxTexts").size(), 4u);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxFonts").size(), 1u);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxFontClasses").size(), 1u);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxTextFlags").size(), 1u);
    // The setting was written as "Server"; the merge replaces that value with the name of the
    // single database.
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TcfgSystem")[0].at("Value"), Value::Text("Single"));
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TcfgLanguages").size(), 2u);
}

// Only the single database is written, so there is no client file to open.
TEST_F(DriverTest, AClientDatabaseThatCannotBeOpenedStopsBeforeAnyStage) {
    ProjectFixture server({1031});
    server.Setting("Global", "ProjectType", "Server");
    ASSERT_TRUE(server.Write(SingleFile()));
    const auto before = testlib::FileBytes(SingleFile());

    EXPECT_FALSE(Run(true));

    // An assertion rather than an expectation, because the lines below read the first box.
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"CopyClientDatabaseData"}) << Boxes();
    EXPECT_EQ(NumberAndBlanks(ui_.boxes()[0].text), std::make_pair(std::string("3024"), size_t{5}))
        << Boxes();
    EXPECT_EQ(ui_.boxes()[0].style, 0);
    EXPECT_TRUE(form_.captions.empty());
    // A byte comparison also catches a write that would leave the rows the same.
    EXPECT_EQ(testlib::FileBytes(SingleFile()), before);
}

// The extra Underline column exists only in the client's font table, which makes the font stage
// fail. Font classes and text flags come after it, so their rows prove that the run went on, and
// the driver still returns true.
TEST_F(DriverTest, AFailingStageLetsTheLaterStagesRun) {
    ProjectFixture server({1031});
    ProjectFixture client({1031});
    client.Table("TidxFonts").AddColumn(testlib::NewColumn("Underline", jet::ColumnType::kInteger));
    client.Font("Arial", "Arial", 10, false);
    client.FontClass("K", 1, {{1031, Value::Text("k")}});
    client.TextFlag(Value::Long(1), 1, {{1031, Value::Text("f")}});
    ASSERT_TRUE(Write(server, client));

    EXPECT_TRUE(Run(true));

    EXPECT_EQ(BoxTitles(), std::vector<std::string>{"AddClientFontsToSingle"}) << Boxes();
    EXPECT_EQ(form_.captions, kStatusTexts);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxFontClasses").size(), 1u);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxTextFlags").size(), 1u);
}

TEST_F(DriverTest, ASecondRunStartsFromEmptyDictionaries) {
    ProjectFixture server({1031});
    server.FontClass("K", 1, {{1031, Value::Text("server")}});
    ProjectFixture client({1031, 1033});
    client.FontClass("K", 2, {{1031, Value::Text("client")}, {1033, Value::Text("en")}});
    ASSERT_TRUE(Write(server, client));
    EXPECT_TRUE(Run(false));
    // New languages are keyed by their column name, "L" and the language number.
    EXPECT_EQ(MAccessDatabase::mdicNewLanguages.Keys(), std::vector<std::string>{"L1033"});

    // The same pair again: the single database has 1033 now, so nothing is new, and L1033 of the
    // existing class is no longer written with server data kept.
    std::remove(ClientFile().c_str());
    // "changed" is a marker: it would show up in the single database if the second run still took
    // 1033 for a new language.
    client.Table("TidxFontClasses")
        .rows[0][static_cast<size_t>(client.Table("TidxFontClasses").Column("L1033"))] =
        Value::Text("changed");
    ASSERT_TRUE(client.Write(ClientFile()));
    EXPECT_TRUE(Run(false));
    EXPECT_TRUE(MAccessDatabase::mdicNewLanguages.Keys().empty());
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto classes = testlib::ReadTable(SingleFile(), "TidxFontClasses");
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].at("L1031"), Value::Text("server"));
    // "en" was written by the first run, when 1033 was new, and has to survive the second.
    EXPECT_EQ(classes[0].at("L1033"), Value::Text("en"));
}

}  // namespace
