// The files of the source projects' folders that no entry names, through a whole run: listed in the
// report and its JSON, counted in the end box, copied only where asked, never over the run's own files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testlib/engine/file_contents.h"
#include "testlib/product/designer_files.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::FilesBelow;

// Runs the whole conversion over a source pair with five extra files planted in it, and checks
// what becomes of those files in the target folder, the text report, the JSON and the end box. Two
// global switches steer each case: one asks for the copy, the other turns the run into a check.
// They are set before Run, which reads its paths from the filled form, and TearDown resets them.
// Three of the planted files count as unlisted, and one of these collides with a file that the run
// writes itself.
class UnlistedFilesRunTest : public testlib::WizardTest {
 public:
    void SetUp() override {
        WizardTest::SetUp();
        WriteDesignerPair();
        WriteRealPair();
        // The contents are short because the report prints their sizes: "monat" appears as 5
        // bytes, "alte" as 4 and "BM" as 2.
        Touch("C:\\Projekte\\Client\\Berichte\\Monat.rpt", "monat");
        Touch("C:\\Projekte\\Client\\Client.exe", "MZ");    // a build output: not listed
        Touch("C:\\Projekte\\Client\\Client.vbw", "work");  // a work file: not listed
        Touch("C:\\Projekte\\Client\\anlage.VBG", "alte");  // lands on the run's group project
        Touch("C:\\Projekte\\Server\\Bilder\\Logo.bmp", "BM");
    }
    void TearDown() override {
        // The switches are globals and outlive the fixture; left set, they would turn a later
        // test's run into a copying one or a mere check.
        MGlobalVars::gbCopyUnlisted = false;
        MGlobalVars::gbCheckOnly = false;
        WizardTest::TearDown();
    }
    // Runs the conversion into C:\Neu\Anlage and returns the end box's text.
    std::string Run() {
        FCentral frm;
        FillPair(frm);
        frm.cmdConvert.Click();
        EXPECT_FALSE(ui_.boxes().empty());
        // A failed EXPECT does not leave the function, so the empty case needs its own way out
        // before back() is called.
        return ui_.boxes().empty() ? "" : ui_.boxes().back().text;
    }
    // Looks for each part on its own, so the order of the parts in the list is not checked; lines
    // that must follow one another are joined into one part.
    static void ExpectIn(const std::string& text, const std::vector<std::string>& parts) {
        for (const std::string& part : parts)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
};

TEST_F(UnlistedFilesRunTest, WithoutTheOptionTheyAreListedAndNothingMoreIsCopied) {
    const std::string box = Run();

    // Information only: the run is clean, and its end box keeps its first line and adds the count.
    EXPECT_EQ(MGlobalVars::glConvertOutcome, 0);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_EQ(box.rfind("Bericht: C:\\Neu\\Anlage\\Konvertierungsbericht.txt\r", 0), 0u) << box;
    // Takes what follows the last carriage return, that is the box's last line.
    EXPECT_EQ(box.substr(box.rfind('\r') + 1),
              "3 Dateien der Quellprojekte wurden nicht übernommen; siehe Bericht");
    // One joined part fixes the order too: the server's files come before the client's, and
    // anlage.VBG before Berichte, which a plain byte comparison would turn round because capitals
    // sort first.
    ExpectIn(testlib::ReadText(Host("C:\\Neu\\Anlage\\Konvertierungsbericht.txt")),
             {"Ergebnis: erfolgreich (0 Warnungen, 0 Fehler)\r\n",
              "\r\nDateien der Quellprojekte, die kein Eintrag nennt (3, 3 nicht übernommen):\r\n"
              "  Server: Bilder\\Logo.bmp (2 Bytes)\r\n"
              "  Client: anlage.VBG (4 Bytes)\r\n"
              "  Client: Berichte\\Monat.rpt (5 Bytes)\r\n\r\n"});
    ExpectIn(
        MGlobalVars::LastReportJson(),
        {"\"copy_unlisted\": false,\n",
         "{\"project\": \"server\", \"path\": \"Bilder\\\\Logo.bmp\", \"size\": 2, \"copied\": false, "
         "\"copied_to\": \"\", \"left_out\": \"\"}",
         "{\"project\": \"client\", \"path\": \"Berichte\\\\Monat.rpt\", \"size\": 5, \"copied\": false"});
    // The build output and the work file must be missing altogether, not just be marked as not
    // copied.
    EXPECT_EQ(MGlobalVars::LastReportJson().find("Client.exe"), std::string::npos);
    EXPECT_EQ(MGlobalVars::LastReportJson().find("Client.vbw"), std::string::npos);
    // The comparison covers the full list, so a single extra file in the target fails it.
    EXPECT_EQ(FilesBelow(Host("C:\\Neu\\Anlage")),
              (std::vector<std::string>{"Anlage.ovs", "Anlage.vbg", "Anlage.vbp", "FStart.frm",
                                        "Konvertierungsbericht.reg", "Konvertierungsbericht.txt",
                                        "Konvertierungsbericht.undo", "OVFormula/Anlage Formula.vbp",
                                        "OVFormula/FStart.frm"}));
}

TEST_F(UnlistedFilesRunTest, WithTheOptionTheyArriveBelowTheirProjectsFolderButNeverOverTheRunsFiles) {
    MGlobalVars::gbCopyUnlisted = true;
    const std::string box = Run();

    EXPECT_EQ(MGlobalVars::glConvertOutcome, 0);
    // Of the three files two are copied; only anlage.VBG remains, so the count drops to 1.
    EXPECT_EQ(box.substr(box.rfind('\r') + 1),
              "1 Dateien der Quellprojekte wurden nicht übernommen; siehe Bericht");
    // Client files keep their relative path below the target, while server files go below
    // OVFormula: Bilder\Logo.bmp becomes OVFormula\Bilder\Logo.bmp. On a host that tells case
    // apart, a copied anlage.VBG would show up here as an additional entry.
    EXPECT_EQ(FilesBelow(Host("C:\\Neu\\Anlage")),
              (std::vector<std::string>{
                  "Anlage.ovs", "Anlage.vbg", "Anlage.vbp", "Berichte/Monat.rpt", "FStart.frm",
                  "Konvertierungsbericht.reg", "Konvertierungsbericht.txt", "Konvertierungsbericht.undo",
                  "OVFormula/Anlage Formula.vbp", "OVFormula/Bilder/Logo.bmp", "OVFormula/FStart.frm"}));
    EXPECT_EQ(testlib::ReadText(Host("C:\\Neu\\Anlage\\Berichte\\Monat.rpt")), "monat");
    EXPECT_EQ(testlib::ReadText(Host("C:\\Neu\\Anlage\\OVFormula\\Bilder\\Logo.bmp")), "BM");
    // Where the host ignores case, both spellings name one file, and the list above could not
    // reveal that it was overwritten; its content does.
    EXPECT_NE(testlib::ReadText(Host("C:\\Neu\\Anlage\\Anlage.vbg")), "alte");
    ExpectIn(testlib::ReadText(Host("C:\\Neu\\Anlage\\Konvertierungsbericht.txt")),
             {"Dateien der Quellprojekte, die kein Eintrag nennt (3, 1 nicht übernommen):\r\n"
              "  Server: Bilder\\Logo.bmp (2 Bytes) kopiert nach OVFormula\\Bilder\\Logo.bmp\r\n"
              "  Client: anlage.VBG (4 Bytes) nicht kopiert: die Konvertierung schreibt Anlage.vbg\r\n"
              "  Client: Berichte\\Monat.rpt (5 Bytes) kopiert nach Berichte\\Monat.rpt\r\n"});
    ExpectIn(MGlobalVars::LastReportJson(),
             {"\"copy_unlisted\": true,\n",
              "\"path\": \"Bilder\\\\Logo.bmp\", \"size\": 2, \"copied\": true, \"copied_to\": "
              "\"OVFormula\\\\Bilder\\\\Logo.bmp\", \"left_out\": \"\"}",
              "\"path\": \"anlage.VBG\", \"size\": 4, \"copied\": false, \"copied_to\": \"\", \"left_out\": "
              "\"die Konvertierung schreibt Anlage.vbg\"}"});
}

TEST_F(UnlistedFilesRunTest, ACheckWithTheOptionSaysWhatItWouldCopyAndWritesNothing) {
    MGlobalVars::gbCopyUnlisted = true;
    MGlobalVars::gbCheckOnly = true;
    // The returned text is not needed, but Run still expects that a check ends with a box.
    Run();

    EXPECT_EQ(MGlobalVars::glConvertOutcome, 0);
    // The wording changes to "würde kopiert", while the collision is reported just as in a real
    // run. The text comes from memory, since a check leaves no report in the target to read.
    ExpectIn(MGlobalVars::LastReportText(),
             {"  Server: Bilder\\Logo.bmp (2 Bytes) würde kopiert nach OVFormula\\Bilder\\Logo.bmp\r\n",
              "  Client: anlage.VBG (4 Bytes) nicht kopiert: die Konvertierung schreibt Anlage.vbg\r\n"});
    // One probe for the extra copies and one for the conversion's own output.
    EXPECT_FALSE(fs().FolderExists("C:\\Neu\\Anlage\\Berichte"));
    EXPECT_FALSE(fs().FileExists("C:\\Neu\\Anlage\\Anlage.vbp"));
}

}  // namespace
