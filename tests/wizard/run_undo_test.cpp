// Undoing a completed run from its report: a run over a registered project that had files, undone,
// leaves every file and the registry store byte for byte as before (also two runs undone in turn);
// a run into a new folder undone takes the folder and the key away; a file or the registration
// changed since the run, or a record that names paths outside the run's folders, refuses the undo
// and changes nothing; a check says what it would do and changes nothing.
#include "wizard/run_undo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

namespace sfs = std::filesystem;

std::string Bytes(const sfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The entries in which two machine states differ, for a failure message (the bytes would be too many).
std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
    std::string out;
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        if (it == b.end())
            out += "  only before: " + name + "\n";
        else if (it->second != bytes)
            out += "  changed: " + name + "\n";
    }
    for (const auto& [name, bytes] : b) {
        if (a.count(name) == 0) out += "  only after: " + name + "\n";
    }
    return out;
}

#define EXPECT_SAME_MACHINE(a, b) EXPECT_TRUE((a) == (b)) << Differences((a), (b))

class RunUndoTest : public testlib::WizardTest {
 public:
    void SetUp() override {
        WizardTest::SetUp();
        WriteDesignerPair();
        WriteRealPair();
    }
    // Every file below C: and the registry store, with its bytes; folders as "name/".
    std::map<std::string, std::string> Machine() const {
        std::map<std::string, std::string> m;
        for (const auto& e : sfs::recursive_directory_iterator(tmp_.File("c"))) {
            const std::string rel = sfs::relative(e.path(), tmp_.File("c")).generic_string();
            m[e.is_directory() ? rel + "/" : rel] = e.is_directory() ? "" : Bytes(e.path());
        }
        m["registry.reg"] = Bytes(tmp_.File("registry.reg"));
        return m;
    }
    // A completed run into C:\Neu\Anlage; the report's host path.
    std::string Run() {
        FCentral frm;
        FillPair(frm);
        frm.optClient.Click();
        for (int i = 0; i < 4; ++i) ui_.Answer(platform::ui::kOk);  // not empty, registered elsewhere
        frm.cmdConvert.Click();
        EXPECT_EQ(MGlobalVars::gsConvertResult, "Anlage");
        return fs().ToHost(MGlobalVars::gsReportPath).value_or("");
    }
    // A directory holding an older conversion and a file of the user's, registered elsewhere.
    void ExistingProject() {
        Touch("C:\\Neu\\Anlage\\Anlage.vbp", "alt");
        Touch("C:\\Neu\\Anlage\\Anlage.ovs", "alte Datenbank");
        Touch("C:\\Neu\\Anlage\\ovformula\\Anlage Formula.vbp", "alt formula");
        Touch("C:\\Neu\\Anlage\\Notizen.txt", "meins");
        const std::string key = std::string(testlib::kProjects) + "\\Anlage";
        WriteMachine(key, "Path", "C:\\Alt\\Anlage");
        WriteMachine(key, "LastTimeChange", "2026-01-02 03:04:05");
        WriteMachine(key, "Kommentar", "vom Anwender");
    }
};

TEST_F(RunUndoTest, ARunOverARegisteredProjectUndoneLeavesEveryFileAndTheRegistryAsBefore) {
    ExistingProject();
    const auto before = Machine();
    const std::string report = Run();
    ASSERT_FALSE(report.empty());
    // The report names every value set with its old and new data, and where the old key is kept.
    const std::string& json = MGlobalVars::LastReportJson();
    EXPECT_NE(
        json.find("{\"name\": \"Path\", \"old\": \"C:\\\\Alt\\\\Anlage\", \"new\": \"C:\\\\Neu\\\\Anlage\"}"),
        std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"name\": \"ProjectType\", \"old\": null, \"new\": \"Single\"}"),
              std::string::npos);
    EXPECT_NE(json.find("\"existed\": true"), std::string::npos);
    // Replaced files: the old key in registry-export syntax lies in the backup folder.
    std::vector<std::string> beside = fs().SubFolders("C:\\Neu");
    ASSERT_EQ(beside.size(), 2u);
    const std::string reg = Bytes(Host("C:\\Neu\\" + beside[1] + "\\Registrierung vorher.reg"));
    EXPECT_NE(reg.find("\"Path\"=\"C:\\\\Alt\\\\Anlage\"\r\n\"ProjectType\"=-\r\n"), std::string::npos)
        << reg;
    const auto afterFirst = Machine();

    // A second run over the first: the first's report and record are replaced too.
    MGlobalVars::gsReportPath.clear();
    const std::string second = Run();
    ASSERT_EQ(second, report) << testing::PrintToString(ui_.boxes().size());
    EXPECT_FALSE(Machine() == afterFirst);

    run_undo::UndoResult r = run_undo::UndoRun(second, false);
    ASSERT_TRUE(r.bDone) << testing::PrintToString(r.vLines);
    EXPECT_SAME_MACHINE(Machine(), afterFirst);
    r = run_undo::UndoRun(report, false);
    ASSERT_TRUE(r.bDone) << testing::PrintToString(r.vLines);
    EXPECT_SAME_MACHINE(Machine(), before);
}

TEST_F(RunUndoTest, ARunIntoANewFolderUndoneTakesTheFolderAndTheKeyAway) {
    const auto before = Machine();
    const std::string report = Run();
    ASSERT_FALSE(report.empty());
    EXPECT_NE(MGlobalVars::LastReportJson().find("\"existed\": false"), std::string::npos);
    // Nothing was replaced: the old key's file (a deletion of the key) lies beside the report.
    EXPECT_EQ(Bytes(Host("C:\\Neu\\Anlage\\Konvertierungsbericht.reg")),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[-HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\Anlage]\r\n");
    const run_undo::UndoResult r = run_undo::UndoRun(report, false);
    ASSERT_TRUE(r.bDone) << testing::PrintToString(r.vLines);
    EXPECT_FALSE(fs().FolderExists("C:\\Neu\\Anlage"));
    EXPECT_EQ(ReadMachine(std::string(testlib::kProjects) + "\\Anlage", "Path"), "FEHLER");
    // C:\Neu, which the run made on the way, stays (as after a failed run).
    auto now = Machine();
    EXPECT_EQ(now.erase("Neu/"), 1u);
    EXPECT_SAME_MACHINE(now, before);
}

TEST_F(RunUndoTest, AChangeSinceTheRunOrAPathOutsideItsFoldersRefusesTheUndoAndChangesNothing) {
    struct Case {
        const char* why;
        std::function<void(RunUndoTest&)> change;
        const char* says;
    };
    const std::string record = "C:\\Neu\\Anlage\\Konvertierungsbericht.undo";
    const auto edit = [record](const std::string& from, const std::string& to) {
        return [=](RunUndoTest& t) {
            std::string text = Bytes(t.Host(record));
            ASSERT_NE(text.find(from), std::string::npos) << from;
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
            std::ofstream(t.Host(record), std::ios::binary) << text;
        };
    };
    const Case cases[] = {
        {"a file the run wrote was edited",
         [](RunUndoTest& t) { t.Touch("C:\\Neu\\Anlage\\FStart.frm", "bearbeitet"); },
         "geändert: FStart.frm"},
        {"a file the run wrote was deleted",
         [](RunUndoTest& t) { sfs::remove(t.Host("C:\\Neu\\Anlage\\Anlage.vbg")); }, "fehlt: Anlage.vbg"},
        {"an old version in the backup folder was edited",
         [](RunUndoTest& t) {
             const std::vector<std::string> beside = t.fs().SubFolders("C:\\Neu");
             ASSERT_EQ(beside.size(), 2u);
             t.Touch("C:\\Neu\\" + beside[1] + "\\Anlage.vbp", "anders");
         },
         "geändert: C:\\Neu\\Anlage.backup-"},
#ifndef _WIN32  // links need a right there that a test cannot count on
        {"a folder the run wrote into was replaced by a link",
         [](RunUndoTest& t) {
             const std::string formula = t.Host("C:\\Neu\\Anlage\\OVFormula");
             sfs::rename(formula, t.Host("C:\\Projekte\\Woanders"));
             sfs::create_directory_symlink(t.Host("C:\\Projekte\\Woanders"), formula);
         },
         "liegt nicht mehr im Verzeichnis: OVFormula\\FStart.frm"},
#endif
        {"the registration was changed",
         [](RunUndoTest&) {
             WriteMachine(std::string(testlib::kProjects) + "\\Anlage", "Path", "C:\\Woanders");
         },
         "Path ist \"C:\\Woanders\""},
        {"the record climbs out of the folder",
         edit("\tAnlage.vbg\n", "\t..\\\\..\\\\Projekte\\\\Client\\\\Client.vbp\n"),
         "cannot be read: written"},
        {"the record names another backup folder",
         edit("backup\tC:\\\\Neu\\\\Anlage.backup-", "backup\tC:\\\\Projekte\\\\x"),
         "is not the backup folder"},
        {"the record names another directory", edit("C:\\\\Neu\\\\Anlage", "C:\\\\Projekte\\\\Client"),
         "liegt nicht in dem Verzeichnis"},
        {"the record names another key", edit("Projects\\\\Anlage\n", "Projects\\\\Client\\\\x\n"),
         "is not a project's registration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        sfs::remove_all(Host("C:\\Neu"));
        WriteMachine(std::string(testlib::kProjects) + "\\Anlage", "Path", "C:\\Alt\\Anlage");
        Touch("C:\\Neu\\Anlage\\Notizen.txt", "meins");
        Touch("C:\\Neu\\Anlage\\Anlage.vbp", "alt");
        MGlobalVars::gsReportPath.clear();
        const std::string report = Run();
        ASSERT_FALSE(report.empty());
        c.change(*this);
        const auto changed = Machine();
        for (bool check : {true, false}) {
            const run_undo::UndoResult r = run_undo::UndoRun(report, check);
            EXPECT_TRUE(r.bRefused);
            EXPECT_FALSE(r.bDone);
            std::string text;
            for (const std::string& line : r.vLines) text += line + "\n";
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_SAME_MACHINE(Machine(), changed);
        }
    }
}

TEST_F(RunUndoTest, ACheckSaysWhatTheUndoWouldDoAndChangesNothing) {
    ExistingProject();
    const std::string report = Run();
    const auto after = Machine();
    const run_undo::UndoResult r = run_undo::UndoRun(report, true);
    EXPECT_TRUE(r.bDone);
    EXPECT_FALSE(r.bRefused);
    EXPECT_SAME_MACHINE(Machine(), after);
    std::string text;
    for (const std::string& line : r.vLines) text += line + "\n";
    EXPECT_NE(text.find("entfernen: Anlage.ovs\n"), std::string::npos) << text;
    EXPECT_NE(text.find("zurückholen: Anlage.ovs\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Path: \"C:\\Neu\\Anlage\" -> \"C:\\Alt\\Anlage\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  ProjectType: \"Single\" -> (keiner)\n"), std::string::npos) << text;
}

}  // namespace
