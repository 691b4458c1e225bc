#include "designer/unlisted_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/MCopyDesignerFiles.h"
#include "support/run_log.h"
#include "testlib/product/designer_files.h"

namespace {

using MCopyDesignerFiles::CopyUnlisted;
using MCopyDesignerFiles::FindUnlisted;
using testlib::CrLf;
using testlib::DriveC;
using testlib::FilesBelow;
using testlib::ReadBytes;
using testlib::WriteBytes;

class UnlistedFilesTest : public ::testing::Test {
 protected:
    void SetUp() override {
        MCopyDesignerFiles::ResetModuleState();
        support::BeginRun();
    }
    void TearDown() override { MCopyDesignerFiles::ResetModuleState(); }

    static std::vector<std::string> Paths(const std::vector<support::UnlistedFile>& v) {
        std::vector<std::string> paths;
        for (const support::UnlistedFile& u : v) paths.push_back(u.sPath);
        return paths;
    }

    DriveC c_;
};

// What the entries name (in any letter case, through "..", with data files), the project file and
// database, the build outputs and work files, the other project's folder and what the run makes beside
// the single directory are left out; everything else is listed with its size.
TEST_F(UnlistedFilesTest, ListsWhatNoEntryNamesAndLeavesOutBuildAndWorkFiles) {
    WriteBytes(c_.Host("P/Client/Client.vbp"),
               CrLf({"Type=Exe", "Form=Masken\\FMain.frm", "Module=Hilfe; ..\\Client\\HILFE.BAS",
                     "ResFile32=\"Client.res\"", "Name=\"Client\""}));
    for (const char* s :
         {"P/Client/Masken/FMain.frm", "P/Client/Masken/FMain.frx", "P/Client/hilfe.bas",
          "P/Client/Client.res", "P/Client/Client.ovs",
          // build outputs and work files, in any letter case
          "P/Client/Client.exe", "P/Client/Helfer.DLL", "P/Client/Grid.ocx", "P/Client/Client.vbw",
          "P/Client/MSSCCPRJ.SCC", "P/Client/Lauf.log", "P/Client/Alt/Hilfe.bak", "P/Client/~Masken.frm",
          // the server's folder inside the client's, and the single directory's siblings
          "P/Client/Server/Server.vbp", "P/Client/.Anlage.staging-77/Anlage.vbp",
          "P/Client/Anlage.backup-20261224-081530/Anlage.vbp", "P/Client/Anlage.Konvertierungsbericht.txt",
          "P/Client/Anlage/Anlage.vbp"})
        WriteBytes(c_.Host(s), "x");
    WriteBytes(c_.Host("P/Client/Berichte/Monat.rpt"), "monatsbericht");
    WriteBytes(c_.Host("P/Client/Berichte/Bilder/Logo.bmp"), "BM");
    WriteBytes(c_.Host("P/Client/Masken/FMain.frm.orig"), "alt");
    WriteBytes(c_.Host("P/Client/Kessel.txt"), "");

    const std::vector<support::UnlistedFile> v = FindUnlisted(
        "C:\\P\\Client", "Client", 1, "client", "C:\\P\\Client\\Anlage", {"C:\\P\\client\\server"});

    EXPECT_EQ(Paths(v), (std::vector<std::string>{"Kessel.txt", "Berichte\\Monat.rpt",
                                                  "Berichte\\Bilder\\Logo.bmp", "Masken\\FMain.frm.orig"}));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].lSize, 0u);
    EXPECT_EQ(v[1].lSize, 13u);
    EXPECT_EQ(v[1].sSource, "C:\\P\\Client\\Berichte\\Monat.rpt");
    EXPECT_EQ(v[1].sProject, "client");
    EXPECT_TRUE(v[1].sCopiedTo.empty());
}

// One folder holding both halves: the other half's project file, database and entries are read by
// the run too, and are not listed.
TEST_F(UnlistedFilesTest, OneFolderForBothHalvesListsNeithersFiles) {
    WriteBytes(c_.Host("P/Beide/Client.vbp"), CrLf({"Type=Exe", "Form=FClient.frm", "Name=\"Client\""}));
    WriteBytes(c_.Host("P/Beide/Server.vbp"),
               CrLf({"Type=Exe", "Module=Formel; Formel.bas", "Name=\"Server\""}));
    for (const char* s : {"P/Beide/FClient.frm", "P/Beide/Formel.bas", "P/Beide/Client.ovs",
                          "P/Beide/Server.ovs", "P/Beide/Liesmich.txt"})
        WriteBytes(c_.Host(s), "x");
    EXPECT_EQ(Paths(FindUnlisted("C:\\P\\Beide", "Client", 1, "client", "C:\\P\\Single", {"C:\\P\\Beide"},
                                 {{"C:\\P\\Beide", "Server"}})),
              std::vector<std::string>{"Liesmich.txt"});
}

// Copies keep their paths below their project's folder; one that would land on a file the run wrote,
// or on one an earlier copy took, stays behind with the reason, and the rest are copied.
TEST_F(UnlistedFilesTest, CopiesKeepTheirPathsAndNeverLandOnAFileTheRunWrote) {
    WriteBytes(c_.Host("P/Server/Bilder/Logo.bmp"), "server logo");
    WriteBytes(c_.Host("P/Server/Anlage Formula.vbp"), "alte formel");
    WriteBytes(c_.Host("P/Client/OVFormula/Bilder/logo.bmp"), "client logo");
    WriteBytes(c_.Host("P/Client/Berichte/Monat.rpt"), "monat");
    WriteBytes(c_.Host("P/Client/ANLAGE.vbg"), "alte gruppe");
    WriteBytes(c_.Host("P/Single/Anlage.vbg"), "neue gruppe");
    WriteBytes(c_.Host("P/Single/OVFormula/Anlage Formula.vbp"), "neue formel");

    std::vector<support::UnlistedFile> v =
        FindUnlisted("C:\\P\\Server", "Server", 1, "server", "C:\\P\\Single", {});
    std::vector<support::UnlistedFile> vClient =
        FindUnlisted("C:\\P\\Client", "Client", 1, "client", "C:\\P\\Single", {});
    v.insert(v.end(), vClient.begin(), vClient.end());
    CopyUnlisted(v, "C:\\P\\Single", {{"client", ""}, {"server", "OVFormula"}},
                 {"Anlage.vbg", "OVFormula\\Anlage Formula.vbp"});

    std::vector<std::string> vResults;
    for (const support::UnlistedFile& u : v)
        vResults.push_back(u.sProject + " " + u.sPath + " -> " + u.sCopiedTo + " | " + u.sLeftOut);
    EXPECT_EQ(vResults,
              (std::vector<std::string>{
                  "server Anlage Formula.vbp ->  | die Konvertierung schreibt OVFormula\\Anlage Formula.vbp",
                  "server Bilder\\Logo.bmp -> OVFormula\\Bilder\\Logo.bmp | ",
                  "client ANLAGE.vbg ->  | die Konvertierung schreibt Anlage.vbg",
                  "client Berichte\\Monat.rpt -> Berichte\\Monat.rpt | ",
                  "client OVFormula\\Bilder\\logo.bmp ->  | OVFormula\\Bilder\\logo.bmp ist schon mit "
                  "C:\\P\\Server\\Bilder\\Logo.bmp belegt"}));
    EXPECT_EQ(FilesBelow(c_.Host("P/Single")),
              (std::vector<std::string>{"Anlage.vbg", "Berichte/Monat.rpt", "OVFormula/Anlage Formula.vbp",
                                        "OVFormula/Bilder/Logo.bmp"}));
    EXPECT_EQ(ReadBytes(c_.Host("P/Single/Anlage.vbg")), "neue gruppe");
    EXPECT_EQ(ReadBytes(c_.Host("P/Single/OVFormula/Anlage Formula.vbp")), "neue formel");
    EXPECT_EQ(ReadBytes(c_.Host("P/Single/OVFormula/Bilder/Logo.bmp")), "server logo");
    EXPECT_EQ(support::NotCopiedCount(v), 3u);
    EXPECT_TRUE(support::RunNotes().empty());  // information, not a warning
}

}  // namespace
