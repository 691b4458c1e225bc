// Tests of the conversion run with the scripted Ui: status texts in order, the lock during the run,
// the registry values written, the duration box, the result, and the honest final status when a
// stage failed. The project databases here are not Jet files, so the merge reports its failure;
// runs over real databases are in tests/interop/demo_*.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/clock/clock.h"
#include "platform/ui/ui.h"
#include "support/conversion_report.h"
#include "support/run_counts.h"
#include "support/run_log.h"
#include "support/stop_request.h"
#include "testlib/engine/file_contents.h"
#include "testlib/product/merge_fixtures.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"
#include "wizard/run_undo.h"

namespace {

using testlib::WizardTest;

class ConversionRunTest : public WizardTest {
 public:
    void SetUp() override {
        WizardTest::SetUp();
        WriteDesignerPair();
        WriteRealPair();
    }
    void Fill(FCentral& frm) { FillPair(frm); }
};

TEST_F(ConversionRunTest, AFailingStageEndsTheRunUnfinishedAndRegistersNothing) {
    // A client font table with a column the single one lacks: the database reads fine, and the font
    // stage fails on the first font it copies.
    WriteRealPair([](testlib::ProjectFixture&, testlib::ProjectFixture& client) {
        client.Table("TidxFonts").AddColumn(testlib::TextColumn("Extra", 510, true));
        client.Font("Nur im Client", "Tahoma", 8, false);
    });
    FCentral frm;
    Fill(frm);
    testlib::StatusRecorder status(frm);
    std::vector<std::string> locked;
    bool close_refused = false;
    ui_.on_do_events = [&] {
        if (!frm.Running()) return;
        locked.push_back(std::string(frm.cmdConvert.Enabled() ? "E" : "-") +
                         (frm.cmdCancel.Enabled() ? "E" : "-") + (frm.Frame1.Visible() ? "V" : "-"));
        if (!close_refused) close_refused = !frm.RequestClose();
    };
    MGlobalVars::gsConvertResult = "alt";
    frm.cmdConvert.Click();

    ASSERT_GE(status.texts.size(), 4u);
    EXPECT_EQ(status.texts[0], "Die Designer Daten für den Server werden bearbeitet.");
    EXPECT_EQ(status.texts[1], "Die Designer Daten für den Client werden bearbeitet.");
    EXPECT_EQ(status.texts[2], "Die Gruppenprojekt Daten für den Designer werden bearbeitet.");
    // A stage failed: no registration is even attempted, and the run says it did not complete.
    EXPECT_EQ(std::count(status.texts.begin(), status.texts.end(), "Das Projekt wird registriert."), 0);
    const std::string kNotCompleted =
        "Die Konvertierung wurde nicht abgeschlossen. Das Single Projekt wurde nicht registriert.";
    EXPECT_EQ(status.texts.back(), kNotCompleted);
    EXPECT_TRUE(close_refused);

    // The merge's error box comes first; the end box names the state, then the duration.
    ASSERT_GE(ui_.boxes().size(), 2u);
    EXPECT_EQ(ui_.boxes().front().title, "AddClientFontsToSingle");
    EXPECT_EQ(ui_.boxes().front().style, platform::ui::kOkOnly);
    EXPECT_EQ(ui_.boxes().back().title, "Info");
    EXPECT_EQ(ui_.boxes().back().style, platform::ui::kOkOnly + platform::ui::kCritical);  // the error sign
    EXPECT_TRUE(std::regex_match(
        ui_.boxes().back().text,
        std::regex(kNotCompleted + "\\rBericht: C:\\\\Neu\\\\Anlage\\.Konvertierungsbericht\\.txt"
                                   "\\rDer Konvertierung dauerte ca\\. '\\d+[.,]\\d sek'")))
        << ui_.boxes().back().text;

    // The single directory, which the run made for itself, is gone again, and so is the staging
    // folder beside it; the report stays there.
    EXPECT_FALSE(fs().FolderExists("C:\\Neu\\Anlage"));
    EXPECT_TRUE(fs().SubFolders("C:\\Neu").empty());
    EXPECT_EQ(fs().Files("C:\\Neu"), std::vector<std::string>{"Anlage.Konvertierungsbericht.txt"});
    // Nothing registered, no name handed back, exit state 1.
    std::string key = std::string(testlib::kProjects) + "\\Anlage";
    EXPECT_EQ(ReadMachine(key, "Path"), "FEHLER");
    EXPECT_EQ(MGlobalVars::gsConvertResult, "");
    EXPECT_EQ(MGlobalVars::glConvertOutcome, 1);

    // Locked while running (buttons off, frame hidden), hourglass on and off, closed at the end.
    ASSERT_FALSE(locked.empty());
    EXPECT_EQ(locked.back(), "---");
    EXPECT_EQ(ui_.pointers(),
              (std::vector<platform::ui::MousePointer>{platform::ui::kHourglass, platform::ui::kDefault}));
    EXPECT_FALSE(frm.Frame1.Visible());
    EXPECT_TRUE(frm.cmdConvert.Enabled());
    EXPECT_FALSE(frm.Loaded());
    EXPECT_EQ(frm.pgs.Value(), 0.0f);
}

TEST_F(ConversionRunTest, WithoutTheServerDatabaseNothingIsRegisteredAndTheResultIsEmpty) {
    // Looked at before anything is written: the run does not start.
    std::filesystem::remove(Host("C:\\Projekte\\Server\\Server.ovs"));
    FCentral frm;
    Fill(frm);
    testlib::StatusRecorder status(frm);
    MGlobalVars::gsConvertResult = "alt";
    frm.cmdConvert.Click();
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].title, "Information");
    EXPECT_EQ(ui_.boxes()[0].text.rfind(
                  "Die Projektdatenbank 'C:\\Projekte\\Server\\Server.ovs' kann nicht gelesen "
                  "werden: 3024 ",
                  0),
              0u)
        << ui_.boxes()[0].text;
    EXPECT_TRUE(status.texts.empty());
    EXPECT_TRUE(frm.Loaded());
    EXPECT_FALSE(fs().FileExists("C:\\Neu\\Anlage\\Anlage.vbp"));
    EXPECT_EQ(ReadMachine(std::string(testlib::kProjects) + "\\Anlage", "Path"), "FEHLER");
    EXPECT_EQ(MGlobalVars::gsConvertResult, "alt");  // the entry clears it; the wizard leaves it
}

TEST_F(ConversionRunTest, ALeftoverReadOnlySingleDatabaseIsNotReplaced) {
    Touch("C:\\Neu\\Anlage\\Anlage.ovs", "alt");
    fs().SetAttributes("C:\\Neu\\Anlage\\Anlage.ovs", platform::fs::kReadOnly);
    ui_.Answer(platform::ui::kOk);  // the directory is not empty
    FCentral frm;
    Fill(frm);
    frm.cmdConvert.Click();
    ASSERT_GE(ui_.boxes().size(), 3u);
    // Seen when the built project is to be moved in: nothing of it is.
    EXPECT_EQ(ui_.boxes()[1].title, "MoveIntoPlace");
    EXPECT_EQ(ui_.boxes()[1].text.substr(0, 7), "70     ");
    EXPECT_EQ(fs().ReadLines("C:\\Neu\\Anlage\\Anlage.ovs"), std::vector<std::string>{"alt"});
    EXPECT_EQ(fs().Files("C:\\Neu\\Anlage"), std::vector<std::string>{"Anlage.ovs"});
    EXPECT_EQ(MGlobalVars::gsConvertResult, "");
}

}  // namespace

// Runs over real project databases made by the engine.

namespace {

class RealPairRunTest : public ConversionRunTest {
 public:
    std::string StandardFontFace() {
        for (const auto& row : testlib::ReadTable(Host("C:\\Neu\\Anlage\\Anlage.ovs"), "TidxFonts")) {
            if (row.at("Name").text() == "Standard") return row.at("FaceName").text();
        }
        return "";
    }
};

TEST_F(RealPairRunTest, EveryStepShowsInOrderAndTheRunEndsCleanly) {
    FCentral frm;
    Fill(frm);
    testlib::StatusRecorder status(frm);
    frm.cmdConvert.Click();
    EXPECT_EQ(status.texts, (std::vector<std::string>{
                                "Die Designer Daten für den Server werden bearbeitet.",
                                "Die Designer Daten für den Client werden bearbeitet.",
                                "Die Gruppenprojekt Daten für den Designer werden bearbeitet.",
                                "Die Projektsprachen werden bearbeitet.",
                                "Die Systemdaten werden bearbeitet.",
                                "Die Formula Daten werden bearbeitet.",
                                "Die Benutzertexte werden bearbeitet.",
                                "Die Systemtexte werden bearbeitet.",
                                "Die Fonts werden bearbeitet.",
                                "Die Fontsklassen werden bearbeitet.",
                                "Die TextFlags werden bearbeitet.",
                                "Das Projekt wird registriert.",
                                "Die Konvertierung ist erfolgreich abgeschlossen.",
                            }));
    ASSERT_EQ(ui_.boxes().size(), 1u) << ui_.boxes()[0].title << ": " << ui_.boxes()[0].text;
    EXPECT_EQ(ui_.boxes()[0].title, "Info");
    EXPECT_EQ(MGlobalVars::gsConvertResult, "Anlage");
    EXPECT_EQ(MGlobalVars::glConvertOutcome, 0);
    EXPECT_EQ(StandardFontFace(), "Tahoma");  // the preset: client data kept
}

TEST_F(RealPairRunTest, AServerWithoutTextsTakesEveryClientTextAndTheRunIsClean) {
    // A young server project: its two root groups and no text yet.
    WriteRealPair([](testlib::ProjectFixture& server, testlib::ProjectFixture& client) {
        server.Table("TidxTexts").rows.clear();
        const testlib::FixtureTable& groups = client.Table("TidxGroups");
        int32_t system_root = 0;
        for (const auto& row : groups.rows) {
            if (row[static_cast<size_t>(groups.Column("Type"))] == jet::Value::Integer(-100))
                system_root = static_cast<int32_t>(row[static_cast<size_t>(groups.Column("ID"))].integer());
        }
        client.Text(system_root, "Alarm", jet::Value(), jet::Value(), {{1031, jet::Value::Text("Alarm!")}});
        client.Text(client.Group(system_root, "Kessel", 3), "Druck", jet::Value(), jet::Value(),
                    {{1031, jet::Value::Text("Druck hoch")}, {1033, jet::Value::Text("High pressure")}});
    });
    FCentral frm;
    Fill(frm);
    frm.cmdConvert.Click();

    ASSERT_EQ(ui_.boxes().size(), 1u) << ui_.boxes()[0].title << ": " << ui_.boxes()[0].text;
    EXPECT_EQ(ui_.boxes()[0].title, "Info");
    EXPECT_EQ(MGlobalVars::glConvertOutcome, 0);
    EXPECT_EQ(MGlobalVars::gsConvertResult, "Anlage");
    const std::string single = Host("C:\\Neu\\Anlage\\Anlage.ovs");
    std::map<int64_t, std::string> group_names;
    for (const auto& row : testlib::ReadTable(single, "TidxGroups"))
        group_names[row.at("ID").integer()] = row.at("Name").text();
    std::map<std::string, std::string> texts;  // "group/text" -> German value
    for (const auto& row : testlib::ReadTable(single, "TidxTexts"))
        texts[group_names[row.at("ParentID").integer()] + "/" + row.at("Name").text()] =
            row.at("L1031").text();
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Benutzertexte/Start", "Start"},
                                                         {"Systemtexte/Alarm", "Alarm!"},
                                                         {"Kessel/Druck", "Druck hoch"}}));
    const std::string report = testlib::ReadText(Host(MGlobalVars::gsReportPath));
    EXPECT_NE(report.find("  TidxTexts (Systemtexte): 2 / 0 / 0\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  TidxTexts (Benutzertexte): 1 / 0 / 0\r\n"), std::string::npos) << report;
}

TEST_F(RealPairRunTest, AMissingSourceFormCompletesWithAWarning) {
    // The client's project lists a form that is not there: the project is converted without it, and
    // the run says so instead of "erfolgreich".
    std::filesystem::remove(Host("C:\\Projekte\\Client\\FStart.frm"));
    FCentral frm;
    Fill(frm);
    testlib::StatusRecorder status(frm);
    frm.cmdConvert.Click();
    const std::string kWarned =
        "Die Konvertierung wurde mit 1 Warnungen abgeschlossen; übersprungene Einträge stehen im Bericht.";
    EXPECT_EQ(status.texts.back(), kWarned);
    ASSERT_EQ(ui_.boxes().size(), 1u) << ui_.boxes()[0].title << ": " << ui_.boxes()[0].text;
    EXPECT_EQ(ui_.boxes()[0].text.substr(0, kWarned.size() + 1), kWarned + "\r");
    EXPECT_EQ(MGlobalVars::gsConvertResult, "Anlage");
    EXPECT_EQ(MGlobalVars::glConvertOutcome, 3);
    EXPECT_EQ(ReadMachine(std::string(testlib::kProjects) + "\\Anlage", "Path"), "C:\\Neu\\Anlage");
    ASSERT_EQ(support::RunNotes().size(), 1u);
    EXPECT_EQ(support::RunNotes()[0].sConcerns, "C:\\Projekte\\Client\\FStart.frm");
}

TEST_F(RealPairRunTest, AWindowedRunOffersToOpenTheReport) {
    // A Ui that can open documents asks; No opens nothing, Yes hands the report to the desktop, and
    // a desktop that cannot open it is said so. A console Ui (the other tests) only names the report.
    // Every run after the first goes into the folder the one before filled: its question (506) is
    // answered OK first.
    const std::string kReport = "C:\\Neu\\Anlage\\Konvertierungsbericht.txt";
    auto run = [&](platform::ui::ScriptedUi& ui, platform::ui::MsgBoxResult answer, bool again) {
        ui.ClearBoxes();
        if (again) ui.Answer(platform::ui::kOk);
        ui.Answer(answer);
        FCentral frm;
        Fill(frm);
        frm.cmdConvert.Click();
        return ui.boxes();
    };
    ui_.open_documents = true;
    for (platform::ui::MsgBoxResult answer : {platform::ui::kNo, platform::ui::kYes}) {
        SCOPED_TRACE(answer);
        const auto boxes = run(ui_, answer, answer == platform::ui::kYes);
        ASSERT_FALSE(boxes.empty());
        const auto& box = boxes.back();
        EXPECT_EQ(box.style, platform::ui::kYesNo + platform::ui::kInformation);
        EXPECT_EQ(box.text.rfind("Bericht: " + kReport + "\r", 0), 0u) << box.text;
        EXPECT_NE(box.text.find("\rMöchten Sie den Bericht jetzt öffnen?"), std::string::npos) << box.text;
    }
    EXPECT_EQ(ui_.opened(), std::vector<std::string>{kReport});

    struct Refusing : platform::ui::ScriptedUi {  // asks, but the desktop opens nothing
        bool CanOpenDocuments() const override { return true; }
    } refusing;
    const auto boxes = run(refusing, platform::ui::kYes, true);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.back().text, "Der Bericht " + kReport + " konnte nicht geöffnet werden.");
}

TEST_F(RealPairRunTest, TheReportSaysWhatTheRunDidEntryByEntry) {
    FCentral frm;
    Fill(frm);
    frm.cmdConvert.Click();
    ASSERT_EQ(MGlobalVars::gsReportPath, "C:\\Neu\\Anlage\\Konvertierungsbericht.txt");
    const std::string text = testlib::ReadText(Host(MGlobalVars::gsReportPath));
    for (const char* line : {
             "\xEF\xBB\xBFKonvertierungsbericht\r\n",
             "Client-Projekt:  Client  (C:\\Projekte\\Client)\r\n",
             "Bei gleichen Daten: Client Daten erhalten\r\n",
             "Ergebnis: erfolgreich (0 Warnungen, 0 Fehler)\r\n",
             "Das Projekt ist registriert.\r\n",
             "  TcfgLanguages: 1 / 0 / 0\r\n",              // English came from the client
             "  TidxFonts: 0 / 1 / 0\r\n",                  // "Standard", overwritten by the choice
             "  TidxTexts (Benutzertexte): 0 / 0 / 1\r\n",  // "Start" said the same in both
             "  Designer-Dateien: 2 / 0 / 0\r\n",
             "  TidxFonts: überschrieben: Name = 'Standard': FaceName=Arial; Size=10; Bold=0 -> "
             "FaceName=Tahoma; Size=12; Bold=-1\r\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    const std::string& json = MGlobalVars::LastReportJson();
    EXPECT_NE(json.find("\"outcome\": \"clean\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"exit_status\": 0"), std::string::npos);
    EXPECT_NE(
        json.find("{\"table\": \"TidxFonts\", \"change\": \"overwritten\", \"key\": \"Name = 'Standard'\", "
                  "\"before\": \"FaceName=Arial; Size=10; Bold=0\""),
        std::string::npos)
        << json;
    // The end box names the report; a clean run's carries no sign.
    EXPECT_EQ(ui_.boxes().back().text.rfind("Bericht: C:\\Neu\\Anlage\\Konvertierungsbericht.txt\r", 0), 0u);
    EXPECT_EQ(ui_.boxes().back().style, platform::ui::kOkOnly);
}

TEST_F(RealPairRunTest, AReportTooLargeToKeepIsWrittenAsItIsMadeAndTheRunCanBeUndone) {
    // A generated pair whose report lists megabytes of entries (kept on disk during the run): the file
    // is written line by line from the facts, the JSON file is the JSON, and the undo record's hash of
    // the report (taken while it was written) matches the file.
    const testlib::GeneratedPair pair = testlib::GeneratePair(12000);
    for (const char* n : {"Client", "Server"})
        std::filesystem::remove(Host(std::string("C:\\Projekte\\") + n + "\\" + n + ".ovs"));
    ASSERT_TRUE(pair.server.Write(Host("C:\\Projekte\\Server\\Server.ovs")));
    ASSERT_TRUE(pair.client.Write(Host("C:\\Projekte\\Client\\Client.ovs")));
    // The JSON goes to a file of its own, written beside the text, each reading the entries back.
    MGlobalVars::gsReportJsonFile = Host("C:\\report.json");
    FCentral frm;
    Fill(frm);
    frm.cmdConvert.Click();
    ASSERT_EQ(MGlobalVars::glConvertOutcome, 0);
    ASSERT_GT(support::StoredChangeBytes(), 1u << 20);
    EXPECT_TRUE(MGlobalVars::gbReportJsonWritten);
    EXPECT_EQ(testlib::ReadText(Host("C:\\report.json")), support::ReportJson(*MGlobalVars::gsReportFacts));
    ASSERT_TRUE(MGlobalVars::gsReportFacts.has_value());
    const std::string report = testlib::ReadText(Host(MGlobalVars::gsReportPath));
    EXPECT_EQ(report, support::ReportText(*MGlobalVars::gsReportFacts, "\r\n", "\xEF\xBB\xBF"));
    EXPECT_NE(report.find("\r\nEinträge:\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n  TidxTexts (Systemtexte): hinzugefügt: "), std::string::npos);
    const run_undo::UndoResult undo = run_undo::UndoRun(Host(MGlobalVars::gsReportPath), true);
    EXPECT_TRUE(undo.bDone) << (undo.vLines.empty() ? "" : undo.vLines.back());
}

TEST_F(RealPairRunTest, TheServerDataChoiceReachesTheMerge) {
    FCentral frm;
    Fill(frm);
    frm.optServer.Click();
    // The choice stays in view while the run counts its steps (row counts, when a step lasts long
    // enough to show them, come between).
    testlib::StatusRecorder steps(frm, "lblStep");
    frm.cmdConvert.Click();
    std::vector<std::string> step_lines;
    for (const std::string& t : steps.texts) {
        if (t.find("Zeilen") == std::string::npos) step_lines.push_back(t);
    }
    ASSERT_EQ(step_lines.size(), 12u);
    EXPECT_EQ(step_lines.front(), "Schritt 1 von 12   (Server Daten erhalten)");
    EXPECT_EQ(step_lines.back(), "Schritt 12 von 12   (Server Daten erhalten)");
    EXPECT_EQ(MGlobalVars::gsConvertResult, "Anlage");
    EXPECT_EQ(StandardFontFace(), "Arial");
}

}  // namespace

namespace {

TEST_F(ConversionRunTest, TheDurationIsWrittenWithTheLocalesDecimalSeparator) {
    for (char separator : {',', '.'}) {
        SCOPED_TRACE(std::string(1, separator));
        platform::ui::ScriptedUi ui;
        platform::clock::SetDecimalSeparator(separator);
        FCentral frm;
        Fill(frm);
        frm.txtSinglePath.SetText(std::string("C:\\Neu\\Anlage") + (separator == ',' ? "K" : "P"));
        frm.cmdConvert.Click();
        platform::clock::SetDecimalSeparator('\0');
        ASSERT_FALSE(ui.boxes().empty());
        // The duration is the end box's last line.
        const std::string& box = ui.boxes().back().text;
        EXPECT_TRUE(std::regex_match(
            box.substr(box.rfind('\r') + 1),
            std::regex(std::string("Der Konvertierung dauerte ca\\. '\\d+\\") + separator + "\\d sek'")))
            << ui.boxes().back().text;
    }
}

}  // namespace

namespace {

// The directory as it stood: every file below it with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& host_dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(host_dir)) {
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), host_dir).generic_string()] =
                testlib::ReadText(e.path().string());
    }
    return files;
}

class StagingRunTest : public ConversionRunTest {
 public:
    void SetUp() override {
        ConversionRunTest::SetUp();
        // A directory that holds an older conversion and a file of the user's.
        Touch("C:\\Neu\\Anlage\\Anlage.vbp", "alt");
        Touch("C:\\Neu\\Anlage\\ovformula\\Anlage Formula.vbp", "alt formula");
        Touch("C:\\Neu\\Anlage\\Notizen.txt", "meins");
        ui_.Answer(platform::ui::kOk);  // the directory is not empty
    }
    void TearDown() override {
        support::ClearStopRequest();
        ConversionRunTest::TearDown();
    }
};

TEST_F(StagingRunTest, AStopDuringTheMergeLeavesTheDirectoryAsItWasAndRegistersNothing) {
    const auto before = Snapshot(Host("C:\\Neu"));
    FCentral frm;
    Fill(frm);
    testlib::StatusRecorder status(frm);
    // Ctrl-C while the user texts are merged.
    ui_.on_do_events = [&] {
        if (!status.texts.empty() && status.texts.back() == "Die Benutzertexte werden bearbeitet.")
            support::RequestStop();
    };
    frm.cmdConvert.Click();
    EXPECT_EQ(status.texts.back(),
              "Die Konvertierung wurde nicht abgeschlossen. Das Single Projekt wurde nicht registriert.");
    // Beside the directory, the report says so; the directory is as it was, the staging folder gone.
    auto after = Snapshot(Host("C:\\Neu"));
    const std::string report = after["Anlage.Konvertierungsbericht.txt"];
    after.erase("Anlage.Konvertierungsbericht.txt");
    EXPECT_EQ(after, before);
    EXPECT_EQ(report.rfind("\xEF\xBB\xBFKonvertierungsbericht\r\n", 0), 0u);
    EXPECT_NE(report.find("Das Single Projekt Verzeichnis ist unverändert.\r\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Fehler: Convert: Die Konvertierung wurde abgebrochen."), std::string::npos)
        << report;
    EXPECT_EQ(ReadMachine(std::string(testlib::kProjects) + "\\Anlage", "Path"), "FEHLER");
    EXPECT_EQ(MGlobalVars::gsConvertResult, "");
    bool interrupted = false;
    for (const auto& n : support::RunNotes()) interrupted = interrupted || n.lNumber == 18;
    EXPECT_TRUE(interrupted);
    // One entry for the stop, no step begun after it, the word once, naming the step.
    int stops = 0;
    for (const auto& n : support::RunNotes()) stops += n.lNumber == 18;
    EXPECT_EQ(stops, 1);
    const auto stopped_at =
        std::find(status.texts.begin(), status.texts.end(), "Die Benutzertexte werden bearbeitet.");
    ASSERT_NE(stopped_at, status.texts.end());
    EXPECT_EQ(status.texts.end() - stopped_at, 2) << "a step line after the stop";
    size_t words = 0;
    for (size_t at = report.find("abgebrochen"); at != std::string::npos;
         at = report.find("abgebrochen", at + 1))
        ++words;
    EXPECT_EQ(words, 1u) << report;
    EXPECT_NE(report.find("abgebrochen. Schritt: Die Benutzertexte werden bearbeitet."), std::string::npos);
    // The inputs were only read.
    EXPECT_EQ(testlib::ReadText(Host("C:\\Projekte\\Client\\Client.vbp")),
              "Type=Exe\r\nForm=FStart.frm\r\nName=\"Client\"\r\n");
}

// A stop part-way through a stage: the rows the stage had saved are dropped with its transaction and
// counted nowhere; the stages before it, which ran to their end, keep their counts.
TEST_F(StagingRunTest, AStopPartWayThroughAStageCountsNothingOfIt) {
    WriteRealPair([](testlib::ProjectFixture&, testlib::ProjectFixture& client) {
        for (int i = 0; i < 5; ++i)  // under the user texts' root, group 1
            client.Text(1, "Nur im Client " + std::to_string(i), jet::Value(), jet::Value(),
                        {{1031, jet::Value::Text("Text " + std::to_string(i))}});
    });
    FCentral frm;
    Fill(frm);
    testlib::StatusRecorder status(frm);
    int pumped = 0;
    ui_.on_do_events = [&] {
        if (status.texts.empty() || status.texts.back() != "Die Benutzertexte werden bearbeitet.") return;
        if (++pumped == 184) support::RequestStop();  // the 181 of the step line, then a few texts
    };
    frm.cmdConvert.Click();
    ASSERT_GE(pumped, 184) << "the stage should let the window system work once per text";
    bool texts = false, languages = false;
    for (const support::TableCounts& t : support::CountsPerTable()) {
        texts = texts || t.sTable.rfind("TidxTexts", 0) == 0;
        languages = languages || (t.sTable == "TcfgLanguages" && t.lAdded == 1);
    }
    EXPECT_FALSE(texts) << MGlobalVars::LastReportText();
    EXPECT_TRUE(languages) << MGlobalVars::LastReportText();
    EXPECT_EQ(MGlobalVars::LastReportText().find("Nur im Client"), std::string::npos)
        << MGlobalVars::LastReportText();
    EXPECT_NE(
        MGlobalVars::LastReportText().find("abgebrochen. Schritt: Die Benutzertexte werden bearbeitet."),
        std::string::npos)
        << MGlobalVars::LastReportText();
}

TEST_F(StagingRunTest, ACompletedRunMovesTheProjectInAndKeepsWhatItReplacedInABackup) {
    FCentral frm;
    Fill(frm);
    frm.cmdConvert.Click();
    ASSERT_EQ(MGlobalVars::gsConvertResult, "Anlage");
    const auto after = Snapshot(Host("C:\\Neu\\Anlage"));
    EXPECT_EQ(after.at("Notizen.txt"), "meins");
    EXPECT_NE(after.at("Anlage.vbp"), "alt");
    // The replaced file keeps the letter case of the folder it stood in.
    EXPECT_NE(after.at("ovformula/Anlage Formula.vbp"), "alt formula");
    EXPECT_EQ(after.count("OVFormula/Anlage Formula.vbp"), 0u);
    EXPECT_EQ(after.count("Anlage.ovs"), 1u);
    // The old versions, under their paths, in one backup folder beside the directory.
    std::vector<std::string> beside = fs().SubFolders("C:\\Neu");
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_EQ(beside[0], "Anlage");
    EXPECT_EQ(beside[1].rfind("Anlage.backup-", 0), 0u);
    const auto backup = Snapshot(Host("C:\\Neu\\" + beside[1]));
    // Beside them the registration as it was (none here: importing the file deletes the key).
    EXPECT_EQ(backup,
              (std::map<std::string, std::string>{
                  {"Anlage.vbp", "alt"},
                  {"ovformula/Anlage Formula.vbp", "alt formula"},
                  {"Registrierung vorher.reg",
                   "Windows Registry Editor Version 5.00\r\n\r\n"
                   "[-HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\Anlage]\r\n"}}));
}

}  // namespace
