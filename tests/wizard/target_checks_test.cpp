// The checks of the single directory and name that stand for later stages: what a drive or share,
// a path with "." or "..", a character no stage can store or a name too long would do to the run
// is refused before anything is written, with a message naming the cause.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"

#include "support/single_target.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::WizardTest;

class TargetChecksTest : public WizardTest {};

TEST_F(TargetChecksTest, EachRowRefusedOrResolvedWithItsMessage) {
    struct Case {
        const char* why;
        std::string path, name;
        std::string message;   // the box's whole text
        const char* focus;     // the field at fault
        std::string resolved;  // the path the wizard shows afterwards
        std::string created;   // a directory that exists afterwards ("" for none)
    };
    const std::string k250(250, 'a');
    const std::string k240(240, 'b');
    const Case kCases[] = {
        {"a drive's root", "C:\\", "Anlage",
         "Der Single Projekt Pfad 'C:\\' ist ein Laufwerk oder eine Freigabe. Bitte geben Sie ein "
         "Verzeichnis "
         "darin an, z.B. C:\\Projekte\\Anlage.",
         "txtSinglePath", "C:\\", ""},
        {"a drive's root reached through ..", "C:\\Projekte\\..", "Anlage",
         "Der Single Projekt Pfad 'C:\\' ist ein Laufwerk oder eine Freigabe. Bitte geben Sie ein "
         "Verzeichnis "
         "darin an, z.B. C:\\Projekte\\Anlage.",
         "txtSinglePath", "C:\\", ""},
        {"a share's root", "\\\\server\\share\\", "Anlage",
         "Der Single Projekt Pfad '\\\\server\\share\\' ist ein Laufwerk oder eine Freigabe. Bitte geben Sie "
         "ein "
         "Verzeichnis darin an, z.B. C:\\Projekte\\Anlage.",
         "txtSinglePath", "\\\\server\\share\\", ""},
        // Resolved first: the folder made is the one the text names, and none on the way.
        {".. and . stepped through", "C:\\Projekte\\Neu\\..\\..\\.\\outside\\Anlage", "Server",
         "Die Projektnamen dürfen nicht gleichen Namen haben.", "txtSingleName", "C:\\outside\\Anlage",
         "C:\\outside\\Anlage"},
        {"an emoji in the path", "C:\\Neu\\Anlage\xF0\x9F\x98\x80", "Anlage",
         "Der Single Projekt Pfad 'C:\\Neu\\Anlage\xF0\x9F\x98\x80' enthält das Zeichen '\xF0\x9F\x98\x80' "
         "(U+1F600), das die Sortierfolge der Projektdatenbank nicht speichern kann.",
         "txtSinglePath", "C:\\Neu\\Anlage\xF0\x9F\x98\x80", ""},
        {"an emoji in the name", "C:\\Neu\\Anlage", "Anlage\xF0\x9F\x98\x80",
         "Der Projektname 'Anlage\xF0\x9F\x98\x80' enthält das Zeichen '\xF0\x9F\x98\x80' (U+1F600), das die "
         "Code Page der Designer Dateien (Windows-1252) nicht speichern kann.",
         "txtSingleName", "C:\\Neu\\Anlage", ""},
        {"a letter beyond Windows-1252 in the name", "C:\\Neu\\Anlage", "\xC5\x81odz",
         "Der Projektname '\xC5\x81odz' enthält das Zeichen '\xC5\x81' (U+0141), das die Code Page der "
         "Designer "
         "Dateien (Windows-1252) nicht speichern kann.",
         "txtSingleName", "C:\\Neu\\Anlage", ""},
        // The directory is not written into the designer files: a letter beyond the code page is fine there.
        {"a letter beyond Windows-1252 in the path", "C:\\\xC5\x81odz\\Anlage", "Server",
         "Die Projektnamen dürfen nicht gleichen Namen haben.", "txtSingleName", "C:\\\xC5\x81odz\\Anlage",
         "C:\\\xC5\x81odz\\Anlage"},
        {"a name too long for its formula project's file", "C:\\Neu\\Anlage", k250,
         "Der Name '" + k250 +
             " Formula.vbp', den die Konvertierung anlegt, ist zu lang (Länge 262, das Dateisystem erlaubt "
             "höchstens 255).",
         "txtSingleName", "C:\\Neu\\Anlage", ""},
        {"a folder too long for its report beside it", "C:\\Neu\\" + k240, "Anlage",
         "Der Name '" + k240 +
             ".Konvertierungsbericht.txt', den die Konvertierung anlegt, ist zu lang (Länge 266, das "
             "Dateisystem erlaubt höchstens 255).",
         "txtSinglePath", "C:\\Neu\\" + k240, ""},
    };
    std::vector<Case> vCases(std::begin(kCases), std::end(kCases));
    // 125 umlauts: 137 UTF-16 units, which Windows allows, but 262 bytes, which a POSIX host does not.
    std::string sUmlauts;
    for (int i = 0; i < 125; ++i) sUmlauts += "\xC3\xA4";
    const size_t lHost = platform::fs::HostNameLength(sUmlauts + " Formula.vbp");
    if (lHost > platform::fs::kMaxHostNameLength) {
        vCases.push_back({"umlauts beyond the host's length of a name", "C:\\Neu\\Anlage", sUmlauts,
                          "Der Name '" + sUmlauts +
                              " Formula.vbp', den die Konvertierung anlegt, ist zu lang (L\xC3\xA4nge " +
                              std::to_string(lHost) +
                              ", das Dateisystem erlaubt h\xC3\xB6"
                              "chstens 255).",
                          "txtSingleName", "C:\\Neu\\Anlage", ""});
    }
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        platform::ui::ScriptedUi ui;
        ui.Answer(platform::ui::kCancel);
        FCentral frm;
        frm.EnsureLoaded();
        frm.txtClientName.SetText("Client");
        frm.txtClientPath.SetText("C:\\Projekte\\Client");
        frm.txtServerName.SetText("Server");
        frm.txtServerPath.SetText("C:\\Projekte\\Server");
        frm.txtSinglePath.SetText(c.path);
        frm.txtSingleName.SetText(c.name);
        frm.cmdConvert.Click();
        ASSERT_EQ(ui.boxes().size(), 1u) << (ui.boxes().size() > 1 ? ui.boxes()[1].text : "");
        EXPECT_EQ(ui.boxes()[0].text, c.message);
        EXPECT_EQ(ui.boxes()[0].title, "Information");
        EXPECT_EQ(frm.ActiveControl() ? frm.ActiveControl()->Name() : "", c.focus);
        EXPECT_EQ(frm.txtSinglePath.Text(), c.resolved);
        if (!c.created.empty()) {
            EXPECT_TRUE(fs().FolderExists(c.created));
        }
        // Nothing on the way: neither the folder a ".." stepped out of nor the refused one.
        EXPECT_FALSE(fs().FolderExists("C:\\Projekte\\Neu"));
        if (c.created.empty() && c.resolved.size() > 3) {
            EXPECT_FALSE(fs().FolderExists(c.resolved));
        }
    }
}

TEST(ResolveDots, StepsThroughAsTheTextReads) {
    const struct {
        const char* in;
        const char* out;
    } kCases[] = {
        {"C:\\A\\.\\B\\..\\C", "C:\\A\\C"},
        {"C:\\..\\..\\A", "C:\\A"},
        {"C:\\A\\", "C:\\A"},
        {"C:\\", "C:\\"},
        {"C:\\A\\..", "C:\\"},
        {"C:A\\..\\B", "C:B"},
        {"\\\\s\\sh\\..\\x", "\\\\s\\sh\\x"},
        {"Projekte\\..\\A", "Projekte\\..\\A"},
        {"\\A\\..\\B", "\\B"},
    };
    for (const auto& c : kCases) EXPECT_EQ(support::ResolveDots(c.in), c.out) << c.in;
    for (const char* root : {"C:", "C:\\", "\\\\s\\sh", "\\\\s\\sh\\", "\\\\s"})
        EXPECT_TRUE(support::IsVolumeRoot(root)) << root;
    for (const char* dir : {"C:\\A", "\\\\s\\sh\\A", "A"}) EXPECT_FALSE(support::IsVolumeRoot(dir)) << dir;
}

}  // namespace
