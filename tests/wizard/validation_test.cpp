// Tests of the start button's checks: each check in its order, with its message, its buttons and
// title, and where the focus goes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>

#include "testlib/product/merge_fixtures.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::WizardTest;

// A test supplies just the target directory and the project name; FillPair receives them together
// with the form, so the tables below can vary these two inputs alone.
class ValidationTest : public WizardTest {
 protected:
    // A loaded wizard filled as the entry fills it.
    void Fill(FCentral& frm, const std::string& path, const std::string& name) { FillPair(frm, path, name); }
};

// Each row is run on a rebuilt fixture: its setup changes the machine, the form is filled and the
// button clicked, then the single box, the focus and the untouched state of the wizard are
// compared with the row.
TEST_F(ValidationTest, EachCheckInItsOrderWithItsMessageAndFocus) {
    struct Case {
        const char* why;
        std::string path, name;
        // Runs after the fixture is rebuilt and before the form is created, so the form meets the
        // changed registry and folders from its start.
        std::function<void(WizardTest&)> setup;
        // May stop anywhere in the text, because the comparison cuts the box's text to this
        // length. The row for 'com1' ends at "ist unter Windows" and leaves the rest unchecked.
        std::string message;  // the first box's text (a prefix for the texts the checks build)
        // 0 for the rows that refuse, kOkCancel + kQuestion for the one row that lets the user
        // decide.
        int32_t style;
        const char* title;
        const char* focus;  // "" when the focus stays where it was
        // Compared just for paths that begin with a capital C. The kFree rows show when the
        // directory is made: a blank in the name leaves it absent, while the name "SERVER" leaves
        // it present, so it is created between these two checks and stays although the click is
        // refused.
        bool dir_exists;    // the single directory exists afterwards
    };
    // A target that passes the path checks, so that a row using it is decided by the name, the
    // installation or the directory's contents.
    const std::string kFree = "C:\\Neu\\Anlage";
    auto none = [](WizardTest&) {};
    // The first row leaves both fields empty and still expects one box, the one for the path: the
    // first check that fails ends the click. A row for a later check must therefore satisfy the
    // checks before it.
    const Case kCases[] = {
        {"both empty: only the path", "", "", none, "Bitte Geben Sie das Single Projekt Pfad an.", 0,
         "Information", "txtSinglePath", false},
        {"name empty", kFree, "", none, "Bitte Geben Sie das Single Projekt Namen an.", 0, "Information",
         "txtSingleName", false},
        {"colon after the drive", "C:\\Neu\\A:B", "Anlage", none,
         "Die Pfad Angabe enthält unerlaubte Zeichen", 0, "Information", "txtSinglePath", false},
        {"blank in the name", kFree, "An lage", none, "Die Projektname Angabe enthält unerlaubte Zeichen", 0,
         "Information", "txtSingleName", false},
        // Hardening: a relative directory would land wherever the current directory is.
        {"relative directory", "Projekte\\Anlage", "Anlage", none,
         "Der Single Projekt Pfad 'Projekte\\Anlage' ist kein vollständiger Pfad.", 0, "Information",
         "txtSinglePath", false},
        {"rooted on no drive", "\\Projekte\\Anlage", "Anlage", none,
         "Der Single Projekt Pfad '\\Projekte\\Anlage' ist kein vollständiger Pfad.", 0, "Information",
         "txtSinglePath", false},
        // Hardening: folder names Windows cannot hold would fail only when the run creates them.
        {"a device name as a folder", "C:\\Projekte\\CON\\Anlage", "Anlage", none,
         "Der Single Projekt Pfad 'C:\\Projekte\\CON\\Anlage' enthält den Ordnernamen 'CON', den Windows "
         "nicht erlaubt.",
         0, "Information", "txtSinglePath", false},
        {"a folder ending in a dot", "C:\\Neu.\\Anlage", "Anlage", none,
         "Der Single Projekt Pfad 'C:\\Neu.\\Anlage' enthält den Ordnernamen 'Neu.'", 0, "Information",
         "txtSinglePath", false},
        // Hardening: names Windows refuses as file names, the colon included.
        {"colon in the name", kFree, "An:lage", none,
         "Der Projektname 'An:lage' ist unter Windows als Dateiname nicht erlaubt.", 0, "Information",
         "txtSingleName", false},
        {"a device name", kFree, "com1", none, "Der Projektname 'com1' ist unter Windows", 0, "Information",
         "txtSingleName", false},
        {"a trailing dot", kFree, "Anlage.", none, "Der Projektname 'Anlage.' ist unter Windows", 0,
         "Information", "txtSingleName", false},
        // Hardening: a folder a source project's entries read from would have its forms edited in place.
        {"a folder the server reaches through ..", "C:\\Projekte\\Gemeinsam", "Anlage",
         [](WizardTest& t) {
             // Seen from C:\Projekte\Server, the entry ..\Gemeinsam\FStart.frm leads to
             // C:\Projekte\Gemeinsam\FStart.frm. The row's target is thus no project directory
             // itself, yet holds a file that the server project reads.
             t.Touch("C:\\Projekte\\Server\\Server.vbp", "Type=Exe\r\nForm=..\\Gemeinsam\\FStart.frm\r\n");
             t.Touch("C:\\Projekte\\Gemeinsam\\FStart.frm", "Begin VB.Form FStart\r\n");
         },
         "Das Single Projekt Verzeichnis 'C:\\Projekte\\Gemeinsam' enthält Dateien eines Quellprojekts", 0,
         "Information", "txtSinglePath", true},
        {"drive not mapped", "Q:\\Neu", "Anlage", none, "Das Laufwerk Q: ist nicht vorhanden.", 0,
         "OVSClientServerToSingle", "", false},
        // Hardening: a source directory as the target would overwrite that project with the other's files.
        {"the server's own directory", "C:\\Projekte\\Server", "Anlage", none,
         "Zielverzeichnis = Quellverzeichnis! Bitte wählen Sie ein anderes Zielverzeichnis.", 0,
         "Information", "txtSinglePath", true},
        {"the client's directory, other case", "c:\\projekte\\CLIENT\\", "Anlage", none,
         "Zielverzeichnis = Quellverzeichnis!", 0, "Information", "txtSinglePath", true},
        {"name of the server, other case", kFree, "SERVER", none,
         "Die Projektnamen dürfen nicht gleichen Namen haben.", 0, "Information", "txtSingleName", true},
        {"name of the client", kFree, "Client", none, "Die Projektnamen dürfen nicht gleichen Namen haben.",
         0, "Information", "txtSingleName", true},
        {"no installation path", kFree, "Anlage",
         [](WizardTest& t) { t.WriteMachine(testlib::kBase, "Path", ""); },
         "Die OrvellaStudio Pfad konnte nicht gelesen werden.", 0, "Information", "", true},
        {"installation missing", kFree, "Anlage",
         [](WizardTest& t) { t.WriteMachine(testlib::kBase, "Path", "C:\\Fehlt"); },
         "Die OrvellaStudio Pfad ist nicht vorhanden.", 0, "Information", "", true},
        {"no Templates", kFree, "Anlage",
         [](WizardTest& t) { std::filesystem::remove_all(t.Host("C:\\Orvella\\Templates")); },
         "Die OrvellaStudio Templates Pfad ist nicht vorhanden.", 0, "Information", "", true},
        {"no Projects", kFree, "Anlage",
         [](WizardTest& t) { std::filesystem::remove_all(t.Host("C:\\Orvella\\Templates\\Projects")); },
         "Die OrvellaStudio 'Templates\\Projects' Pfad ist nicht vorhanden.", 0, "Information", "", true},
        {"no Single2", kFree, "Anlage",
         [](WizardTest& t) {
             // Removes the innermost folder alone. Templates and Projects remain, so the two
             // checks before this one pass and its own message is reached.
             std::filesystem::remove_all(t.Host("C:\\Orvella\\Templates\\Projects\\Single2"));
         },
         "Die OrvellaStudio '\\Templates\\Projects\\Single2' Pfad ist nicht vorhanden.", 0, "Information", "",
         true},
        {"only an empty subdirectory: asked, Cancel", kFree, "Anlage",
         [](WizardTest& t) { std::filesystem::create_directories(t.Host("C:\\Neu\\Anlage\\Leer")); },
         "Die ausgewählte Verzeichnis ist nicht leer, es können eventuell Dateien überschrieben werden. "
         "Wollen Sie "
         "trotzdem weiter machen?",
         platform::ui::kOkCancel + platform::ui::kQuestion, "Client/Server Projekt to Single Projekt", "",
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // GoogleTest calls SetUp once for the whole test, so the loop rebuilds the fixture itself;
        // otherwise a folder removed by one row would be missing for the next. TearDown comes
        // first because a SetUp is already in force, and the last SetUp is matched by GoogleTest's
        // own TearDown.
        TearDown();
        SetUp();
        c.setup(*this);
        // Declared before the form and therefore destroyed after it, so the scripted answers and
        // recorded boxes outlive the form.
        platform::ui::ScriptedUi ui;
        // Matters for the last row, which asks a question: Cancel ends it there, so the checks for
        // a run that never started hold for it as well.
        ui.Answer(platform::ui::kCancel);
        FCentral frm;
        Fill(frm, c.path, c.name);
        frm.cmdConvert.Click();
        // An ASSERT, because the lines below read the first box. It leaves the whole test, so the
        // remaining rows are not run after a failure here; a second box, if there is one, is
        // printed to show how far the click went.
        ASSERT_EQ(ui.boxes().size(), 1u) << (ui.boxes().size() > 1 ? ui.boxes()[1].text : "");
        EXPECT_EQ(ui.boxes()[0].text.substr(0, c.message.size()), c.message);
        EXPECT_EQ(ui.boxes()[0].style, c.style);
        EXPECT_EQ(ui.boxes()[0].title, c.title);
        // Without an active control the name becomes "", which is what the rows without a focus
        // change expect.
        std::string focus = frm.ActiveControl() ? frm.ActiveControl()->Name() : "";
        EXPECT_EQ(focus, c.focus);
        // Leaves out the empty path, the two paths without a drive, Q:\Neu and the client's
        // directory written with a small c.
        if (!c.path.empty() && c.path[0] == 'C') {
            EXPECT_EQ(fs().FolderExists(c.path), c.dir_exists);
        }
        // Nothing of the run started: the wizard is open and unlocked.
        EXPECT_TRUE(frm.Loaded());
        EXPECT_TRUE(frm.Frame1.Visible());
        EXPECT_TRUE(frm.cmdConvert.Enabled());
        // This is where a run that goes through leaves the project database, as the test of the
        // inputs below expects of its successful rows.
        EXPECT_FALSE(fs().FileExists(c.path + "\\" + c.name + ".ovs"));
    }
}

// Two rounds, without and with a file in the target, both run to the end. What differs is whether
// the first box is a question.
TEST_F(ValidationTest, AnEmptyExistingDirectoryPassesWithoutAQuestionAndOkOnTheQuestionGoesOn) {
    for (bool with_file : {false, true}) {
        SCOPED_TRACE(with_file ? "a file: asked, OK" : "empty: not asked");
        platform::ui::ScriptedUi ui;
        // to_string turns the flag into 0 or 1, so the rounds use C:\Leer0 and C:\Leer1 and the
        // output of the first cannot fill the directory of the second. The file touched next has
        // to lie in C:\Leer1 for the same reason.
        std::filesystem::create_directories(Host("C:\\Leer" + std::to_string(with_file)));
        if (with_file) Touch("C:\\Leer1\\alt.txt");
        // These rounds go beyond the checks, so both source projects need files that can really be
        // read and converted.
        WriteDesignerPair();
        WriteRealPair();
        ui.Answer(platform::ui::kOk);
        FCentral frm;
        Fill(frm, "C:\\Leer" + std::to_string(with_file), "Anlage");
        frm.cmdConvert.Click();
        // Holds for the empty directory too: a run that gets through also shows a box, though not
        // a question.
        ASSERT_FALSE(ui.boxes().empty());
        // The style also carries the buttons, so the icon bits are masked out before the
        // comparison; kOkCancel + kQuestion then still counts as a question.
        bool asked = (ui.boxes()[0].style & platform::ui::kIconMask) == platform::ui::kQuestion;
        EXPECT_EQ(asked, with_file);
        // The run went on: the wizard closed itself at its end.
        EXPECT_FALSE(frm.Loaded());
    }
}

// A refused row must leave neither a database in the target nor a registration of the name for it,
// while a successful row must leave both. The rows damage one input or occupy the name, and
// everything else stays usable.
TEST_F(ValidationTest, BeforeAnythingIsWrittenTheInputsAreReadAndTheNameIsLookedUp) {
    struct Case {
        const char* why;
        // Receives the target directory because it differs from row to row, and the last row has
        // to register exactly that one.
        std::function<void(WizardTest&, const std::string& dir)> setup;
        platform::ui::MsgBoxResult answer;  // to a question
        // With "" the title is compared instead of the text, see the end of the loop.
        std::string message;                // the first box, a prefix; "" for none
        // Decides three results together: the form is closed, Anlage.ovs exists in the target, and
        // the name's registered path is the target.
        bool runs;                          // the run went on and closed the wizard
    };
    const Case kCases[] = {
        {"everything in place", [](WizardTest&, const std::string&) {}, platform::ui::kOk, "", true},
        {"the client's designer project missing",
         [](WizardTest& t, const std::string&) {
             std::filesystem::remove(t.Host("C:\\Projekte\\Client\\Client.vbp"));
         },
         platform::ui::kOk,
         "Die Designer Projektdatei 'C:\\Projekte\\Client\\Client.vbp' ist nicht vorhanden.", false},
        {"a damaged client database",
         [](WizardTest& t, const std::string&) {
             // Runs after the real pair is written and puts 8192 'x' characters in the client
             // database's place, so the file is present and it is the reading that fails.
             t.Touch("C:\\Projekte\\Client\\Client.ovs", std::string(8192, 'x'));
         },
         platform::ui::kOk,
         "Die Projektdatenbank 'C:\\Projekte\\Client\\Client.ovs' kann nicht gelesen werden: 3343", false},
        {"a server database without its font table",
         [](WizardTest& t, const std::string&) {
             // Writes the pair a second time, with the table dropped from the server alone. The
             // message must therefore name Server.ovs and the table, not the client's file.
             t.WriteRealPair([](testlib::ProjectFixture& server, testlib::ProjectFixture&) {
                 server.DropTable("TidxFonts");
             });
         },
         platform::ui::kOk,
         "Die Projektdatenbank 'C:\\Projekte\\Server\\Server.ovs' kann nicht gelesen werden: TidxFonts: ",
         false},
        {"the name registered for another project, not replaced",
         [](WizardTest& t, const std::string&) {
             // C:\Alt is not this row's target C:\Neu\A5, so the question comes. After Cancel the
             // entry still holds C:\Alt, which the registry check at the end of the loop confirms.
             t.WriteMachine(std::string(testlib::kProjects) + "\\Anlage", "Path", "C:\\Alt");
         },
         platform::ui::kCancel,
         "Der Projektname 'Anlage' ist bereits für ein anderes Projekt im Verzeichnis 'C:\\Alt' registriert.",
         false},
        {"the name registered for another project, replaced",
         [](WizardTest& t, const std::string&) {
             // The same entry as in the row before, but answered with OK: the run goes on and the
             // path changes from C:\Alt to C:\Neu\A6.
             t.WriteMachine(std::string(testlib::kProjects) + "\\Anlage", "Path", "C:\\Alt");
         },
         platform::ui::kOk, "Der Projektname 'Anlage' ist bereits", true},
        {"the name registered for this very directory: a conversion again, not asked",
         [](WizardTest& t, const std::string& dir) {
             // Registers c:\neu\a7 for the target C:\Neu\A7: directories that differ in case alone
             // count as the same, so nothing is asked. Afterwards the entry must read C:\Neu\A7,
             // in the spelling entered in the form.
             std::string lower = dir;
             // The cast to unsigned char is required by tolower, whose behaviour is undefined for
             // negative char values.
             for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
             t.WriteMachine(std::string(testlib::kProjects) + "\\Anlage", "Path", lower);
         },
         platform::ui::kOk, "", true},
    };
    int run = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        WriteDesignerPair();
        WriteRealPair();
        // Each case converts into a directory of its own; the registry starts afresh.
        std::filesystem::remove(tmp_.File("registry.reg"));
        // With the registry file removed, the installation path and both source projects must be
        // entered again, since the start button's checks refuse an empty installation path before
        // they come to what is tested here.
        WriteMachine(testlib::kBase, "Path", "C:\\Orvella");
        for (const char* n : {"Client", "Server"})
            WriteMachine(std::string(testlib::kProjects) + "\\" + n, "Path",
                         std::string("C:\\Projekte\\") + n);
        const std::string dir = "C:\\Neu\\A" + std::to_string(++run);
        // Has to follow the writing of the projects and the registry, because the rows damage or
        // add to just these.
        c.setup(*this, dir);
        platform::ui::ScriptedUi ui;
        ui.Answer(c.answer);
        FCentral frm;
        Fill(frm, dir, "Anlage");
        frm.cmdConvert.Click();
        ASSERT_FALSE(ui.boxes().empty());
        // An empty prefix would match any text. Rows without a message are therefore recognised by
        // the title "Info" of their first box, as opposed to "Information" on the refusals in the
        // first table; the text is printed if another box came up.
        if (!c.message.empty())
            EXPECT_EQ(ui.boxes()[0].text.substr(0, c.message.size()), c.message);
        else
            EXPECT_EQ(ui.boxes()[0].title, "Info") << ui.boxes()[0].text;
        EXPECT_EQ(!frm.Loaded(), c.runs);
        EXPECT_EQ(fs().FileExists(dir + "\\Anlage.ovs"), c.runs);
        // The comparison is exact, so it also fails if the registered path keeps another spelling
        // of the target.
        EXPECT_EQ(ReadMachine(std::string(testlib::kProjects) + "\\Anlage", "Path") == dir, c.runs);
    }
}

}  // namespace

// The cause of a failed check stands below the message, naming what was read and looked for; the
// message itself is the table's.
TEST_F(ValidationTest, AFailedCheckSaysItsCauseBelowItsMessage) {
    struct Case {
        const char* why;
        std::string path, name;
        std::function<void(WizardTest&)> setup;
        std::string message;               // the box's text, a prefix
        // Searched for one by one, so their order in the hint does not matter. The hint is kept
        // apart from the box's text, which is why the message can stay the same as in the first
        // table.
        std::vector<std::string> in_hint;  // each found in the hint
    };
    auto none = [](WizardTest&) {};
    const Case kCases[] = {
        {"slashes in the path",
         "C:/Neu/Anlage",
         "Anlage",
         none,
         "Die Pfad Angabe enthält unerlaubte Zeichen",
         {"umgekehrte Schrägstriche"}},
        {"a blank in the name",
         "C:\\Neu\\Anlage",
         "An lage",
         none,
         "Die Projektname Angabe enthält unerlaubte Zeichen",
         {"Leerzeichen"}},
        {"no installation path",
         "C:\\Neu\\Anlage",
         "Anlage",
         [](WizardTest& t) { t.WriteMachine(testlib::kBase, "Path", ""); },
         "Die OrvellaStudio Pfad konnte nicht gelesen werden.",
         {"HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0", "\"Path\"", "registry.reg",
          "Templates\\Projects\\Single2"}},
        {"installation folder missing",
         "C:\\Neu\\Anlage",
         "Anlage",
         [](WizardTest& t) { t.WriteMachine(testlib::kBase, "Path", "C:\\Fehlt"); },
         "Die OrvellaStudio Pfad ist nicht vorhanden.",
         {"\"Path\" von HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0 ist \"C:\\Fehlt\"",
          "C:\\Fehlt\\Templates\\Projects\\Single2", "und C:\\Fehlt ist nicht vorhanden"}},
        {"template folder missing",
         "C:\\Neu\\Anlage",
         "Anlage",
         [](WizardTest& t) {
             // Leaves C:\Orvella in place, so the hint has to give the registered path as well as
             // the full folder that is absent. The expected piece ends at "(Host-Pfad ", so the
             // host path itself is not compared.
             std::filesystem::remove_all(t.Host("C:\\Orvella\\Templates\\Projects\\Single2"));
         },
         "Die OrvellaStudio '\\Templates\\Projects\\Single2' Pfad ist nicht vorhanden.",
         {"\"C:\\Orvella\"",
          "und C:\\Orvella\\Templates\\Projects\\Single2 ist nicht vorhanden (Host-Pfad "}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        c.setup(*this);
        // No answer is scripted, as these rows are all refusals and leave nothing to choose.
        platform::ui::ScriptedUi ui;
        FCentral frm;
        Fill(frm, c.path, c.name);
        frm.cmdConvert.Click();
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].text.substr(0, c.message.size()), c.message);
        // A missing piece prints the whole hint, and the search goes on with the next one.
        for (const std::string& s : c.in_hint)
            EXPECT_NE(ui.boxes()[0].hint.find(s), std::string::npos) << ui.boxes()[0].hint;
    }
}

// The question before replacing files names up to ten of them, then how many more, and where the
// replaced ones go first; its first line stays the table's message.
TEST_F(ValidationTest, TheOverwriteQuestionNamesTheFilesAndTheBackupFolder) {
    struct Case {
        int files;
        // Ends with \r because it stands as a line of its own between the question and the
        // sentence about the backup folder.
        std::string named;  // the line of names
    };
    // With 14 files, numbers 3, 6, 9 and 12 go to OVFormula and ten remain in the folder itself.
    // Those ten come first and use up the limit, so the four in OVFormula are only counted: "und 4
    // weitere". With 3 files the limit is not reached and OVFormula\Datei03.txt is named with its
    // subfolder.
    const Case kCases[] = {
        {3, "Vorhanden: Datei01.txt, Datei02.txt, OVFormula\\Datei03.txt\r"},
        {14,
         "Vorhanden: Datei01.txt, Datei02.txt, Datei04.txt, Datei05.txt, Datei07.txt, Datei08.txt, "
         "Datei10.txt, Datei11.txt, Datei13.txt, Datei14.txt und 4 weitere\r"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.files);
        TearDown();
        SetUp();
        // Every third file in the formula folder: files of the folder itself come first.
        for (int i = 1; i <= c.files; ++i) {
            // The leading zero keeps the order of the names equal to that of the numbers, so
            // Datei10 follows Datei08 in the expected line.
            const std::string n = (i < 10 ? "Datei0" : "Datei") + std::to_string(i) + ".txt";
            Touch(std::string("C:\\Voll\\") + (i % 3 == 0 ? "OVFormula\\" : "") + n);
        }
        platform::ui::ScriptedUi ui;
        // Cancel stops at the question, so it remains the single box and the files are left as
        // they are.
        ui.Answer(platform::ui::kCancel);
        FCentral frm;
        Fill(frm, "C:\\Voll", "Anlage");
        frm.cmdConvert.Click();
        ASSERT_EQ(ui.boxes().size(), 1u);
        const auto& box = ui.boxes()[0];
        EXPECT_EQ(box.style, platform::ui::kOkCancel + platform::ui::kQuestion);
        EXPECT_EQ(box.title, "Client/Server Projekt to Single Projekt");
        // Compared in full, not as a prefix. The backup folder is shown with the letters
        // JJJJMMTT-HHMMSS in place of a time, so the text does not depend on the clock.
        EXPECT_EQ(
            box.text,
            "Die ausgewählte Verzeichnis ist nicht leer, es können eventuell Dateien überschrieben werden. "
            "Wollen Sie trotzdem weiter machen?\r" +
                c.named +
                "Dateien, die das Single Projekt ersetzt, werden zuerst nach "
                "C:\\Voll.backup-JJJJMMTT-HHMMSS verschoben.");
    }
}
