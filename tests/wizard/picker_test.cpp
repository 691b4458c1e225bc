// Tests of the directory picker and the wizard's browse button: start directory, keys and clicks in
// the directory list, drive change, OK and Cancel, GetFolderName.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/MResourceTable.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"
#include "wizard/FVerzeichnisAuswahl.h"

namespace {

using platform::ui::kKeyDown;
using platform::ui::kKeyLeft;
using platform::ui::kKeyRight;
using platform::ui::kKeyUp;
using testlib::WizardTest;

class PickerTest : public WizardTest {
 public:
    void SetUp() override {
        WizardTest::SetUp();
        // The wizard has filled the message table by the time its browse button is pressed.
        MResourceTable::FillMessageTable();
        for (const char* d : {"C:\\Projekte\\Anlage1\\Bilder", "C:\\Projekte\\Anlage2"})
            std::filesystem::create_directories(Host(d));
        WriteUser(testlib::kBase, "DefaultProjectsPath", "C:\\Projekte");
    }
    FVerzeichnisAuswahl& Picker() { return FVerzeichnisAuswahl::Instance(); }
    // Shows the picker with `script` acting on it.
    void Show(std::function<void(FVerzeichnisAuswahl&)> script) {
        ui_.OnShow("FVerzeichnisAuswahl",
                   [script](platform::ui::Form& f) { script(static_cast<FVerzeichnisAuswahl&>(f)); });
        ui_.ShowModal(Picker());
    }
};

TEST_F(PickerTest, TheStartDirectoryComesFromTheRegistryOnceAndWinsOverAnEarlierChoice) {
    MGlobalVars::gsSelectedPath = "C:\\Projekte\\Anlage2";
    std::string caption, field, drive;
    Show([&](FVerzeichnisAuswahl& p) {
        caption = p.Caption() + "|" + p.lblLaufwerk.Caption() + "|" + p.lblVerzeichnis.Caption() + "|" +
                  p.cmdOK.Caption() + "|" + p.cmdAbbrechen.Caption();
        field = p.txtPfad.Text();
        drive = p.drvAuswahl.Drive().substr(0, 2);
        EXPECT_EQ(p.dirAuswahl.Path(), "C:\\Projekte");
        p.dirAuswahl.PressKey(kKeyDown);  // to Anlage1; the field follows on release
        p.cmdAbbrechen.Click();
    });
    EXPECT_EQ(caption, "Verzeichnis auswählen|Laufwerk|Verzeichnis|OK|Abbrechen");
    EXPECT_EQ(field, "C:\\Projekte");
    EXPECT_EQ(drive, "c:");
    EXPECT_EQ(MGlobalVars::gsSelectedPath, "");

    // A second showing keeps the lists and the field and does not read the registry again.
    WriteUser(testlib::kBase, "DefaultProjectsPath", "C:\\Orvella");
    Show([&](FVerzeichnisAuswahl& p) {
        EXPECT_EQ(p.txtPfad.Text(), "C:\\Projekte\\Anlage1");
        EXPECT_EQ(p.dirAuswahl.Path(), "C:\\Projekte");
        p.cmdOK.Click();
    });
    EXPECT_EQ(MGlobalVars::gsSelectedPath, "C:\\Projekte\\Anlage1");
}

TEST_F(PickerTest, AMissingStartDirectoryLeavesTheListOnTheDeepestOneThatExists) {
    WriteUser(testlib::kBase, "DefaultProjectsPath", "C:\\Projekte\\Anlage1\\Fehlt\\Tiefer");
    Show([&](FVerzeichnisAuswahl& p) {
        EXPECT_EQ(p.dirAuswahl.Path(), "C:\\Projekte\\Anlage1");
        EXPECT_EQ(p.txtPfad.Text(), "C:\\Projekte\\Anlage1");
        // Closed by its close box: no handler runs, gsSelectedPath keeps the start path with "\".
        p.RequestClose();
    });
    EXPECT_EQ(MGlobalVars::gsSelectedPath, "C:\\Projekte\\Anlage1\\Fehlt\\Tiefer\\");
    EXPECT_FALSE(Picker().Loaded());
}

TEST_F(PickerTest, WithoutAStartDirectoryTheListsShowTheProcesssCurrentDirectory) {
    WriteUser(testlib::kBase, "DefaultProjectsPath", "FEHLER");  // read back as missing
    std::string here = fs().ToWindows(std::filesystem::current_path().string()).value_or("?");
    Show([&](FVerzeichnisAuswahl& p) {
        EXPECT_EQ(p.dirAuswahl.Path(), here);
        EXPECT_EQ(p.txtPfad.Text(), here);
        EXPECT_EQ(p.drvAuswahl.Drive().substr(0, 1),
                  std::string(1, static_cast<char>(std::tolower(here[0]))));
        p.cmdAbbrechen.Click();
    });
}

TEST_F(PickerTest, ArrowKeysAndClicksMoveThroughTheDirectoriesLikeATree) {
    Show([&](FVerzeichnisAuswahl& p) {
        auto& d = p.dirAuswahl;
        auto where = [&] { return d.Path() + " @" + std::to_string(d.ListIndex()) + " " + p.txtPfad.Text(); };
        d.PressKey(kKeyRight);  // the current directory selected: stays
        EXPECT_EQ(where(), "C:\\Projekte @-1 C:\\Projekte");
        d.PressKey(kKeyDown);
        d.PressKey(kKeyDown);  // Anlage2, not opened
        EXPECT_EQ(where(), "C:\\Projekte @1 C:\\Projekte\\Anlage2");
        d.PressKey(kKeyUp);
        d.PressKey(kKeyRight);  // opens Anlage1
        EXPECT_EQ(where(), "C:\\Projekte\\Anlage1 @-1 C:\\Projekte\\Anlage1");
        d.PressKey(kKeyDown);  // Bilder selected
        d.PressKey(kKeyLeft);  // a subdirectory selected: back to the current one
        EXPECT_EQ(where(), "C:\\Projekte\\Anlage1 @-1 C:\\Projekte\\Anlage1");
        d.PressKey(kKeyLeft);  // up one level, the directory just left selected
        EXPECT_EQ(where(), "C:\\Projekte @0 C:\\Projekte\\Anlage1");
        d.PressMouse(0);  // the root, opened by one click
        EXPECT_EQ(where(), "C:\\ @-1 C:\\");
        d.PressKey(kKeyLeft);  // the root has no level above: nothing changes, no box
        EXPECT_EQ(where(), "C:\\ @-1 C:\\");
        d.PressMouse(1);  // row 1: the first subdirectory of C:\, Orvella
        EXPECT_EQ(where(), "C:\\Orvella @-1 C:\\Orvella");
        d.PressKey(kKeyUp);    // the ancestor C:\ selected
        d.PressKey(kKeyLeft);  // an ancestor selected: opened
        EXPECT_EQ(d.Path(), "C:\\");
        p.cmdAbbrechen.Click();
    });
    EXPECT_TRUE(ui_.boxes().empty());
    EXPECT_GE(ui_.do_events(), 8);  // one yield per key press
}

TEST_F(PickerTest, ADriveThatIsNotReadyIsReportedAndNothingElseChanges) {
    fs().MapDrive('D', tmp_.File("no-medium"));
    Show([&](FVerzeichnisAuswahl& p) {
        p.drvAuswahl.Pick(1);
        EXPECT_EQ(p.dirAuswahl.Path(), "C:\\Projekte");
        EXPECT_EQ(p.txtPfad.Text(), "C:\\Projekte");
        p.cmdAbbrechen.Click();
    });
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text,
              "Das Laufwerk 'd: [" + tmp_.File("no-medium") +
                  "]' ist nicht bereit.\rBitte legen Sie in das Laufwerk das entsprechende "
                  "Speichermedium ein.");
    EXPECT_EQ(ui_.boxes()[0].title, "OVSClientServerToSingle");
    fs().MapDrive('D', "");
}

TEST_F(PickerTest, TheDriveChosenMovesTheListAndThePathLineAndOkTakesIt) {
    std::filesystem::create_directories(tmp_.File("d/Daten"));
    fs().MapDrive('D', tmp_.File("d"));
    Show([&](FVerzeichnisAuswahl& p) {
        ASSERT_EQ(p.txtPfad.Text(), "C:\\Projekte");
        for (int16_t i = 0; i < p.drvAuswahl.ListCount(); ++i) {
            if (p.drvAuswahl.List(i).rfind("d:", 0) == 0) p.drvAuswahl.Pick(i);
        }
        EXPECT_EQ(p.dirAuswahl.Path().substr(0, 2), "D:");
        EXPECT_EQ(p.txtPfad.Text(), p.dirAuswahl.Path());
        p.cmdOK.Click();
    });
    EXPECT_EQ(MGlobalVars::gsSelectedPath.substr(0, 2), "D:");
    fs().MapDrive('D', "");
}

TEST_F(PickerTest, OkCreatesATypedDirectoryAndKeepsTheDialogOpenForARejectedOne) {
    Show([&](FVerzeichnisAuswahl& p) {
        p.txtPfad.Type("C:\\Projekte\\A:B");
        p.cmdOK.Click();
        EXPECT_TRUE(p.Shown());  // rejected by the path check
        EXPECT_EQ(MGlobalVars::gsSelectedPath, "C:\\Projekte\\A:B");
        p.txtPfad.Type("C:\\Projekte\\Neu\\Anlage3");
        p.cmdOK.Click();
        EXPECT_FALSE(p.Shown());
    });
    EXPECT_EQ(MGlobalVars::gsSelectedPath, "C:\\Projekte\\Neu\\Anlage3");
    EXPECT_TRUE(fs().FolderExists("C:\\Projekte\\Neu\\Anlage3"));
    ASSERT_EQ(ui_.boxes().size(), 1u);
    const std::string kPrefix = "Die Pfad Angabe enthält unerlaubte Zeichen";
    EXPECT_EQ(ui_.boxes()[0].text.substr(0, kPrefix.size()), kPrefix);
}

TEST_F(PickerTest, TheBrowseButtonProposesTheNameOnlyForAnEmptyField) {
    struct Case {
        const char* chosen;  // "" for Cancel
        const char* name_before;
        const char* path_after;
        const char* name_after;
    };
    const Case kCases[] = {
        // chosen                 name before  path after              name after
        {"C:\\Projekte\\Anlage1", "", "C:\\Projekte\\Anlage1", "Anlage1"},     // proposed from the directory
        {"C:\\Projekte\\Anlage1", "Meine", "C:\\Projekte\\Anlage1", "Meine"},  // a typed name stays
        {"C:\\", "", "C:\\", ""},                                              // a drive's root names nothing
        {"", "Meine", "p", "Meine"},                                           // Cancel changes nothing
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.chosen);
        FCentral frm;
        frm.EnsureLoaded();
        frm.txtSinglePath.SetText("p");
        frm.txtSingleName.SetText(c.name_before);
        std::string chosen = c.chosen;
        ui_.OnShow("FVerzeichnisAuswahl", [chosen](platform::ui::Form& f) {
            auto& p = static_cast<FVerzeichnisAuswahl&>(f);
            if (chosen.empty()) {
                p.cmdAbbrechen.Click();
            } else {
                p.txtPfad.Type(chosen);
                p.cmdOK.Click();
            }
        });
        frm.cmdClientDirectory.Click();
        EXPECT_EQ(frm.txtSinglePath.Text(), c.path_after);
        EXPECT_EQ(frm.txtSingleName.Text(), c.name_after);
    }
}

TEST_F(PickerTest, GetFolderName) {
    struct Case {
        const char* path;
        const char* current;
        const char* expected;
    };
    const Case kCases[] = {
        // path                    current    result      why
        {"C:\\Projekte\\Anlage1", "", "Anlage1"},     // the last component
        {"C:\\Projekte\\Anlage1", "Meine", "Meine"},  // a current name wins
        {"C:\\Projekte\\Fehlt", "Meine", ""},         // a directory that does not exist
        {"C:\\", "", ""},                             // a drive's root
        {"C:", "", ""},
        {"c:\\projekte", "", "projekte"},  // as given, not as spelled on disk
    };
    FCentral frm;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(frm.GetFolderName(c.path, c.current), c.expected);
    }
}

}  // namespace
