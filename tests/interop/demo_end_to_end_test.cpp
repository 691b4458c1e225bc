// End to end: `ovs-convert demo DIR` builds the demo pair with our engine, converts it headless, and
// the result is checked from outside: the single project's directory, the merged database read by
// mdbtools and by mdb-reader, and the registry file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/demo_shell.h"

namespace {

namespace sfs = std::filesystem;

using testlib::ReadText;
using testlib::ShellQuote;

// Runs a shell command; its stdout, and its exit status in `status`.
std::string Capture(const std::string& cmd, int& status, const std::string& err_file = "/dev/null") {
    std::string out_file = err_file + ".out";
    status = testlib::RunToFiles(cmd, out_file, err_file);
    return ReadText(out_file);
}

class DemoEndToEndTest : public ::testing::Test {
 protected:
    void SetUp() override {
        dir_ = tmp_.File("demo");
        int status = 0;
        out_ = Capture(testlib::Converter() + " demo " + ShellQuote(dir_), status, tmp_.File("demo.err"));
        err_ = ReadText(tmp_.File("demo.err"));
        status_ = status;
        single_ = dir_ + "/c/Projekte/Anlage_Single";
        db_ = single_ + "/Anlage_Single.ovs";
    }
    std::string Export(const std::string& table) {
        int status = 0;
        std::string out =
            Capture("mdb-export " + ShellQuote(db_) + " " + table, status, tmp_.File("mdb.err"));
        EXPECT_EQ(status, 0) << ReadText(tmp_.File("mdb.err"));
        return out;
    }
    testlib::TempDir tmp_;
    std::string dir_, out_, err_, single_, db_;
    int status_ = -1;
};

TEST_F(DemoEndToEndTest, TheSingleProjectHoldsBothDesignerProjectsTheGroupAndTheMergedDatabase) {
    ASSERT_EQ(status_, 0) << err_;
    EXPECT_EQ(out_.substr(out_.rfind('\n', out_.size() - 2) + 1), "Anlage_Single\n");
    EXPECT_NE(err_.find("Die Konvertierung ist erfolgreich abgeschlossen."), std::string::npos) << err_;
    EXPECT_NE(err_.find("Die Konvertierung ist erfolgreich abgeschlossen."), std::string::npos) << err_;
    for (const char* f :
         {"Anlage_Single.vbg", "Anlage_Single.vbp", "Anlage_Single.ovs", "FStart.frm", "FHilfe.frm",
          "MAllgemein.bas", "cAlarmListe.cls", "OVFormula/Anlage_Single Formula.vbp", "OVFormula/FStart.frm",
          "OVFormula/MFormeln.bas", "OVFormula/cRezept.cls"})
        EXPECT_TRUE(sfs::exists(single_ + "/" + f)) << f;
    EXPECT_EQ(ReadText(single_ + "/Anlage_Single.vbg"),
              "VBGROUP 5.0\r\nStartupProject=Anlage_Single.vbp\r\nProject=OVFormula\\Anlage_Single "
              "Formula.vbp\r\n");
}

TEST_F(DemoEndToEndTest, MdbtoolsReadTheMergedRows) {
    ASSERT_EQ(status_, 0) << err_;
    std::string langs = Export("TcfgLanguages");
    for (const char* lcid : {",1031,", ",1033,", ",1036,"})
        EXPECT_NE(langs.find(lcid), std::string::npos) << langs;
    std::string texts = Export("TidxTexts");
    EXPECT_NE(texts.find("L1031,L1033,L1036"), std::string::npos) << texts;  // the client's languages added
    EXPECT_NE(texts.find("\"Übertemperatur im Kessel @1@\",\"Overtemperature in boiler @1@\""),
              std::string::npos)
        << texts;                                                         // client data kept
    EXPECT_NE(texts.find("\"Acquitter le défaut\""), std::string::npos);  // a client text added
    EXPECT_NE(texts.find("\"Anlage anhalten\""), std::string::npos);      // the server's own text kept
    std::string system = Export("TcfgSystem");
    EXPECT_NE(system.find("\"Global\",\"ProjectName\",\"Anlage_Single\""), std::string::npos) << system;
    EXPECT_NE(system.find("\"Global\",\"DesignerProject\",\"Anlage_Single.vbg\""), std::string::npos);
    EXPECT_NE(system.find("\"FormulaComponents\",\"Anlage_Single_Formula.cRezept\""), std::string::npos);
    std::string fonts = Export("TidxFonts");
    EXPECT_NE(fonts.find("\"Standard\",\"Arial\",11"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("\"Titel\""), std::string::npos);
    EXPECT_NE(fonts.find("\"Meldung\""), std::string::npos);
}

TEST_F(DemoEndToEndTest, MdbReaderReadsTheMergedRows) {
    ASSERT_EQ(status_, 0) << err_;
    std::string script = testlib::SourceDir() + "/tools/interop/dump.js";
    if (!sfs::exists(testlib::SourceDir() + "/tools/interop/node_modules/mdb-reader"))
        GTEST_SKIP() << "mdb-reader not installed (tools/install-deps.sh installs it)";
    int status = 0;
    std::string json =
        Capture("node " + ShellQuote(script) + " " + ShellQuote(db_) + " --tables TidxTexts,TcfgLanguages",
                status, tmp_.File("node.err"));
    ASSERT_EQ(status, 0) << ReadText(tmp_.File("node.err"));
    EXPECT_NE(json.find("Acknowledge fault"), std::string::npos) << json.substr(0, 2000);
    EXPECT_NE(json.find("Charger la recette"), std::string::npos);
    EXPECT_NE(json.find("Anlage anhalten"), std::string::npos);
    EXPECT_NE(json.find("1036"), std::string::npos);
}

TEST_F(DemoEndToEndTest, TheRegistryFileHoldsTheNewProjectAndTheDemoRebuildsOnlyItsOwnDirectory) {
    ASSERT_EQ(status_, 0) << err_;
    std::string reg = ReadText(dir_ + "/registry.reg");
    size_t key =
        reg.find("[HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\Anlage_Single]");
    ASSERT_NE(key, std::string::npos) << reg;
    std::string section = reg.substr(key, reg.find("\n[", key + 1) - key);
    EXPECT_NE(section.find("\"Path\"=\"C:\\\\Projekte\\\\Anlage_Single\""), std::string::npos) << section;
    EXPECT_NE(section.find("\"ProjectType\"=\"Single\""), std::string::npos);
    EXPECT_NE(section.find("\"OrvellaVersion\"=\"4.0\""), std::string::npos);
    EXPECT_NE(section.find("\"LastTimeChange\"="), std::string::npos);

    // A second demo in the same directory starts afresh and converts again.
    int status = 0;
    Capture(testlib::Converter() + " demo " + ShellQuote(dir_), status, tmp_.File("again.err"));
    EXPECT_EQ(status, 0) << ReadText(tmp_.File("again.err"));
    // A directory the demo did not make is left alone.
    sfs::create_directories(tmp_.File("fremd"));
    std::ofstream(tmp_.File("fremd/wichtig.txt")) << "Daten";
    Capture(testlib::Converter() + " demo " + ShellQuote(tmp_.File("fremd")), status, tmp_.File("fremd.err"));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(ReadText(tmp_.File("fremd/wichtig.txt")), "Daten");
}

}  // namespace
