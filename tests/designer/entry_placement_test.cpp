/*
 * Checks where the files named in two project files land when both projects are copied into one
 * target tree, the server's into OVFormula and the client's above it. PlanPlacements first looks
 * at both projects together and stores the entries that need another place in gPlacements; the two
 * SaveDesignerFile calls then copy the files and rewrite the project files. The tests compare the
 * resulting file list, the contents, the rewritten entry lines and the warnings. The plan has to
 * be in gPlacements before the first copy starts.
 */
#include "designer/entry_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/MCopyDesignerFiles.h"
#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/run_log.h"
#include "testlib/product/designer_files.h"

namespace {

using MCopyDesignerFiles::PlanPlacements;
using MCopyDesignerFiles::SaveDesignerFile;
using testlib::CrLf;
using testlib::DriveC;
using testlib::FilesBelow;
using testlib::ReadBytes;
using testlib::WriteBytes;

class EntryPlacementTest : public ::testing::Test {
 protected:
    // gPlacements and the run notes live outside the fixture, so each test begins with a reset
    // module and a new run. TearDown resets the module again, so that no placements reach a later
    // test.
    void SetUp() override {
        MCopyDesignerFiles::ResetModuleState();
        support::BeginRun();
    }
    void TearDown() override { MCopyDesignerFiles::ResetModuleState(); }

    // Both copies of a conversion into C:\Projekte\Anlage, as the run makes them.
    void Convert() {
        // Both projects go into one plan because a client entry can collide with a file of the
        // server's OVFormula folder. The last list of each project names files the run writes
        // itself; a source file must not take their places, even though Convert does not create
        // all of them (Anlage.vbg and Anlage.ovs do not appear).
        MCopyDesignerFiles::gPlacements = PlanPlacements(
            {{"C:\\Projekte\\Server", "Server", 1, "OVFormula", {"Anlage Formula.vbp"}},
             {"C:\\Projekte\\Client", "Client", 1, "", {"Anlage.vbp", "Anlage.vbg", "Anlage.ovs"}}});
        // A failed ASSERT_TRUE leaves only Convert, not the test that called it; the checks after
        // the call still run.
        ASSERT_TRUE(SaveDesignerFile("C:\\Projekte\\Server", "Server", "C:\\Projekte\\Anlage\\OVFormula",
                                     "Anlage Formula", 1, "", "", "Anlage"));
        ASSERT_TRUE(SaveDesignerFile("C:\\Projekte\\Client", "Client", "C:\\Projekte\\Anlage", "Anlage", 1,
                                     "", "", ""));
    }
    // Returns the note texts in the order they were reported. A note of another severity fails the
    // test, but its text is still collected, so the comparison shows it too.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> v;
        for (const support::RunNote& n : support::RunNotes()) {
            EXPECT_EQ(n.severity, support::Severity::kWarning) << n.sText;
            v.push_back(n.sText);
        }
        return v;
    }

    DriveC c_;
    platform::ui::ScriptedUi ui_;
};

// Two subfolders, letter case, the client's folder against the server's OVFormula and a file the run
// writes: every source file arrives with its own contents, and the project file names where it went.
TEST_F(EntryPlacementTest, EveryFileArrivesAndItsLineNamesWhereItWent) {
    // Entries normally land directly beside their project file, without their subfolder. Here both
    // would become OVFormula\hilfe.bas, as letter case does not tell them apart, so the second
    // keeps its folder and goes to OVFormula\Alt\hilfe.bas.
    WriteBytes(
        c_.Host("Projekte/Server/Server.vbp"),
        CrLf({"Type=Exe", "Module=SHilfe; Hilfe.bas", "Module=SAlt; Alt\\hilfe.bas", "Name=\"Server\""}));
    WriteBytes(c_.Host("Projekte/Server/Hilfe.bas"), "server hilfe\r\n");
    WriteBytes(c_.Host("Projekte/Server/Alt/hilfe.bas"), "server alt\r\n");
    // Masken\FMain.frm comes first and gets the plain name FMain.frm. The form from ..\Gemeinsam
    // then finds that name taken, and its own path leads out of the project folder, so it goes to
    // the numbered folder FMain_2.
    WriteBytes(
        c_.Host("Projekte/Client/Client.vbp"),
        CrLf({"Type=Exe", "Module=Hilfe; Hilfe.bas", "Module=Hilfe2; Alt\\Hilfe.bas",
              "Module=Hilfe3; HILFE.BAS",  // the first entry's file once more: no second copy
              "Form=Masken\\FMain.frm", "Form=..\\Gemeinsam\\FMain.frm",
              "Module=Formel; OVFormula\\Hilfe.bas", "RelatedDoc=Doku\\Anlage.vbp", "Name=\"Client\""}));
    WriteBytes(c_.Host("Projekte/Client/Hilfe.bas"), "client hilfe\r\n");
    WriteBytes(c_.Host("Projekte/Client/Alt/Hilfe.bas"), "client alt\r\n");
    WriteBytes(c_.Host("Projekte/Client/Masken/FMain.frm"), "client masken form\r\n");
    // No entry line names the .frx file. It has to follow its form into the same folder, under the
    // same name, because the form refers to it by file name.
    WriteBytes(c_.Host("Projekte/Client/Masken/FMain.frx"), "client masken frx");
    WriteBytes(c_.Host("Projekte/Gemeinsam/FMain.frm"), "gemeinsam form\r\n");
    WriteBytes(c_.Host("Projekte/Gemeinsam/FMain.frx"), "gemeinsam frx");
    // Both usual places are taken for this one: Hilfe.bas by the client's first entry, and
    // OVFormula\Hilfe.bas by the server's file. That leaves Hilfe_2\Hilfe.bas.
    WriteBytes(c_.Host("Projekte/Client/OVFormula/Hilfe.bas"), "client formel\r\n");
    // Bears the name of the project file that the run writes, so it stays in Doku instead of being
    // overwritten by Anlage.vbp or replacing it.
    WriteBytes(c_.Host("Projekte/Client/Doku/Anlage.vbp"), "doku\r\n");

    Convert();

    // The full list also proves what must be absent: a second copy for HILFE.BAS, and the folders
    // Masken and Gemeinsam.
    EXPECT_EQ(FilesBelow(c_.Host("Projekte/Anlage")),
              (std::vector<std::string>{"Alt/Hilfe.bas", "Anlage.vbp", "Doku/Anlage.vbp", "FMain.frm",
                                        "FMain.frx", "FMain_2/FMain.frm", "FMain_2/FMain.frx", "Hilfe.bas",
                                        "Hilfe_2/Hilfe.bas", "OVFormula/Alt/hilfe.bas",
                                        "OVFormula/Anlage Formula.vbp", "OVFormula/Hilfe.bas"}));
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/OVFormula/Hilfe.bas")), "server hilfe\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/OVFormula/Alt/hilfe.bas")), "server alt\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/Hilfe.bas")), "client hilfe\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/Alt/Hilfe.bas")), "client alt\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/FMain.frx")), "client masken frx");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/FMain_2/FMain.frm")), "gemeinsam form\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/FMain_2/FMain.frx")), "gemeinsam frx");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/Hilfe_2/Hilfe.bas")), "client formel\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/Doku/Anlage.vbp")), "doku\r\n");

    // Paths in a project file are relative to its own folder, so the server's entries stay as they
    // were although the files now lie below OVFormula. The blank of "Anlage Formula" becomes an
    // underscore in the Name line.
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/OVFormula/Anlage Formula.vbp")),
              CrLf({"Type=Exe", "Module=SHilfe; Hilfe.bas", "Module=SAlt; Alt\\hilfe.bas",
                    "Name=\"Anlage_Formula\""}));
    // Only entries whose path changed are rewritten: HILFE.BAS keeps its spelling, while
    // Masken\FMain.frm loses its folder.
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/Anlage.vbp")),
              CrLf({"Type=Exe", "Module=Hilfe; Hilfe.bas", "Module=Hilfe2; Alt\\Hilfe.bas",
                    "Module=Hilfe3; HILFE.bas", "Form=FMain.frm", "Form=FMain_2\\FMain.frm",
                    "Module=Formel; Hilfe_2\\Hilfe.bas", "RelatedDoc=Doku\\Anlage.vbp", "Name=\"Anlage\""}));

    // Each entry placed differently is a warning naming where it went and what had the place.
    EXPECT_EQ(
        Warnings(),
        (std::vector<std::string>{
            "Eintrag abgelegt unter OVFormula\\Alt\\hilfe.bas, da OVFormula\\Hilfe.bas schon belegt ist "
            "(C:\\Projekte\\Server: Module=SHilfe; Hilfe.bas)",
            "Eintrag abgelegt unter Alt\\Hilfe.bas, da Hilfe.bas schon belegt ist "
            "(C:\\Projekte\\Client: Module=Hilfe; Hilfe.bas)",
            "Eintrag abgelegt unter FMain_2\\FMain.frm, da FMain.frm schon belegt ist "
            "(C:\\Projekte\\Client: Form=Masken\\FMain.frm)",
            "Eintrag abgelegt unter Hilfe_2\\Hilfe.bas, da Hilfe.bas schon belegt ist "
            "(C:\\Projekte\\Client: Module=Hilfe; Hilfe.bas)",
            "Eintrag abgelegt unter Doku\\Anlage.vbp, da Anlage.vbp schon belegt ist (Datei der "
            "Konvertierung)"}));
}

// Projects without a shared file name are copied as ever: nothing placed, nothing reported.
TEST_F(EntryPlacementTest, DistinctNamesStayBesideTheirProjectFile) {
    // Both projects have an Alt\Hilfe.bas, yet there is no clash: one goes to OVFormula\Hilfe.bas
    // and the other to Hilfe.bas.
    WriteBytes(c_.Host("Projekte/Server/Server.vbp"), CrLf({"Module=Hilfe; Alt\\Hilfe.bas"}));
    WriteBytes(c_.Host("Projekte/Server/Alt/Hilfe.bas"), "s\r\n");
    WriteBytes(c_.Host("Projekte/Client/Client.vbp"),
               CrLf({"Module=Hilfe; Alt\\Hilfe.bas", "Form=FMain.frm"}));
    WriteBytes(c_.Host("Projekte/Client/Alt/Hilfe.bas"), "c\r\n");
    WriteBytes(c_.Host("Projekte/Client/FMain.frm"), "f\r\n");

    Convert();

    // The plan lists only entries that leave their usual place. Dropping the Alt folder is the
    // usual case, so it is neither planned nor reported.
    EXPECT_TRUE(MCopyDesignerFiles::gPlacements.empty());
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(FilesBelow(c_.Host("Projekte/Anlage")),
              (std::vector<std::string>{"Anlage.vbp", "FMain.frm", "Hilfe.bas",
                                        "OVFormula/Anlage Formula.vbp", "OVFormula/Hilfe.bas"}));
}

}  // namespace
