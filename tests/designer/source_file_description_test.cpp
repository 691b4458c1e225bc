#include <gtest/gtest.h>

#include <map>

#include "designer/MCopyDesignerFiles.h"
#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/product/designer_files.h"

namespace {

using MCopyDesignerFiles::GetSourceFileDescription;
using testlib::DriveC;
using testlib::ReadBytes;
using testlib::WriteBytes;
namespace pfs = platform::fs;

const std::string kServer = "C:\\Projekte\\Server";
const std::string kTarget = "C:\\Projekte\\Anlage\\OVFormula";
const std::string kTargetHost = "Projekte/Anlage/OVFormula";

// The copy context of the server half of a run for the single project Anlage.
class SourceFileDescriptionTest : public ::testing::Test {
 protected:
    void SetUp() override {
        MCopyDesignerFiles::ResetModuleState();
        MCopyDesignerFiles::FillExtensionTable(1);
        MCopyDesignerFiles::gsSourceName = "Server";
        MCopyDesignerFiles::gsTargetName = "Anlage_Formula";
        std::filesystem::create_directories(c_.Host(kTargetHost));
    }
    // Writes a source file whose bytes name it, so each copy can be traced to its source.
    std::string Source(const std::string& host_rest) {
        std::string bytes = "' " + host_rest + "\r\n";
        WriteBytes(c_.Host(host_rest), bytes);
        sources_.push_back("C/" + host_rest);
        return bytes;
    }
    std::string Target(const std::string& name) const { return ReadBytes(c_.Host(kTargetHost + "/" + name)); }

    DriveC c_;
    platform::ui::ScriptedUi ui_;
    std::vector<std::string> sources_;
};

TEST_F(SourceFileDescriptionTest, EntriesAreListedByFileNameAndTheirFilesCopiedBeside) {
    struct Case {
        const char* line;
        const char* entry;
        std::map<std::string, std::string> copies;  // target file name -> source (host, below C:)
    };
    auto& fso = pfs::FileSystem::Instance();
    fso.MapDrive('D', c_.root() + "/D");
    fso.MapShare("\\\\Server\\Freigabe", c_.root() + "/Share");
    std::filesystem::create_directories(c_.root() + "/D/Fremd");
    std::filesystem::create_directories(c_.root() + "/Share");
    WriteBytes(c_.root() + "/D/Fremd/Hilfe.chm", "chm");
    WriteBytes(c_.root() + "/Share/Bild.res", "res");
    const Case kCases[] = {
        // a relative path climbs from the project's directory; the form's data file travels along
        {"Form=..\\Gemeinsam\\FStart.frm",
         "Form=FStart.frm",
         {{"FStart.frm", "Projekte/Gemeinsam/FStart.frm"}, {"FStart.frx", "Projekte/Gemeinsam/FStart.frx"}}},
        // the name as written, exactly one blank after ";"
        {"Module=MHaupt;    MHaupt.bas",
         "Module=MHaupt; MHaupt.bas",
         {{"MHaupt.bas", "Projekte/Server/MHaupt.bas"}}},
        {"Class = cText ;Klassen\\cText.cls",
         "Class=cText ; cText.cls",
         {{"cText.cls", "Projekte/Server/Klassen/cText.cls"}}},
        {"UserControl=Controls\\ucPanel.ctl",
         "UserControl=ucPanel.ctl",
         {{"ucPanel.ctl", "Projekte/Server/Controls/ucPanel.ctl"},
          {"ucPanel.ctx", "Projekte/Server/Controls/ucPanel.ctx"}}},
        // no .pgx beside the page: the page alone
        {"PropertyPage=ppSeite.pag",
         "PropertyPage=ppSeite.pag",
         {{"ppSeite.pag", "Projekte/Server/ppSeite.pag"}}},
        {"UserDocument=udDoc.dob",
         "UserDocument=udDoc.dob",
         {{"udDoc.dob", "Projekte/Server/udDoc.dob"}, {"udDoc.dox", "Projekte/Server/udDoc.dox"}}},
        {"Designer=Designer\\dsReport.dsr",
         "Designer=dsReport.dsr",
         {{"dsReport.dsr", "Projekte/Server/Designer/dsReport.dsr"},
          {"dsReport.dsx", "Projekte/Server/Designer/dsReport.dsx"},
          {"dsReport.dca", "Projekte/Server/Designer/dsReport.dca"}}},
        // own extensions; the resource keeps its quotes in the entry and is found without them
        {"RelatedDoc=Doku\\Handbuch.txt",
         "RelatedDoc=Handbuch.txt",
         {{"Handbuch.txt", "Projekte/Server/Doku/Handbuch.txt"}}},
        {"ResFile32=\"Res\\Anlage.res\"",
         "ResFile32=\"Anlage.res\"",
         {{"Anlage.res", "Projekte/Server/Res/Anlage.res"}}},
        {"ResFile32=\"Anlage32.res\"",
         "ResFile32=\"Anlage32.res\"",
         {{"Anlage32.res", "Projekte/Server/Anlage32.res"}}},
        // a drive, a network path and the root of the project's drive: as they stand
        {"RelatedDoc=D:\\Fremd\\Hilfe.chm", "RelatedDoc=Hilfe.chm", {{"Hilfe.chm", "../D/Fremd/Hilfe.chm"}}},
        {"ResFile32=\"\\\\Server\\Freigabe\\Bild.res\"",
         "ResFile32=\"Bild.res\"",
         {{"Bild.res", "../Share/Bild.res"}}},
        {"RelatedDoc=\\Gemeinsam\\Info.txt", "RelatedDoc=Info.txt", {{"Info.txt", "Gemeinsam/Info.txt"}}},
        // the written extension comes from the table; the file is found without regard to case
        {"Form=MAIN.FRM", "Form=MAIN.frm", {{"MAIN.frm", "Projekte/Server/main.frm"}}},
        // "/" separates as "\" does
        {"Form=Unter/Teil.frm", "Form=Teil.frm", {{"Teil.frm", "Projekte/Server/Unter/Teil.frm"}}},
        // an entry cannot write outside the target directory, whatever its path
        {"form=..\\Gemeinsam/../../../../Ausserhalb/Boese.frm",
         "Form=Boese.frm",
         {{"Boese.frm", "Ausserhalb/Boese.frm"}}},
        // a missing source is passed over; the entry is listed all the same
        {"Designer=Fehlt\\dsNeu.dsr", "Designer=dsNeu.dsr", {}},
    };
    for (const Case& k : kCases) {
        for (const auto& [name, source] : k.copies) {
            if (source.rfind("../", 0) != 0) Source(source);
        }
    }
    Source("Projekte/Server/Fehlt/dsNeu.txt");  // a file of another name beside the missing one
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.line);
        std::string sEntry = "unset";
        EXPECT_TRUE(GetSourceFileDescription(k.line, kServer, kTarget, sEntry));
        EXPECT_EQ(sEntry, k.entry);
        for (const auto& [name, source] : k.copies) {
            EXPECT_EQ(Target(name), ReadBytes(c_.Host(source))) << name;
        }
    }
    EXPECT_TRUE(ui_.boxes().empty());

    // Nothing but the copies was written anywhere, and every source is as it was.
    std::vector<std::string> expected = sources_;
    expected.insert(expected.end(), {"D/Fremd/Hilfe.chm", "Share/Bild.res"});
    for (const Case& k : kCases) {
        for (const auto& [name, source] : k.copies) expected.push_back("C/" + kTargetHost + "/" + name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testlib::FilesBelow(c_.root()), expected);
    for (const std::string& source : sources_) {
        EXPECT_EQ(ReadBytes(c_.root() + "/" + source), "' " + source.substr(2) + "\r\n") << source;
    }
}

// The start-form edit for the base names Start, FStart and FX in any letter case, then the
// control-prefix edit for forms, user controls, property pages and user documents; none elsewhere.
TEST_F(SourceFileDescriptionTest, CopiedFilesAreMovedToTheNewProjectName) {
    const std::string kBody =
        "Begin VB.Form F\r\n   Begin Server.ucPanel p\r\n      ProjectName     =   \"Server\"\r\n"
        "      Begin Server.ucKnopf k\r\n   Begin server.ucAlt a\r\nEnd\r\nAttribute VB_Name = \"F\"\r\n"
        "ProjectName = \"Server\"\r\n";
    const std::string kPrefixed =
        "Begin VB.Form F\r\n   Begin Anlage_Formula.ucPanel p\r\n      ProjectName     =   \"Server\"\r\n"
        "      Begin Anlage_Formula.ucKnopf k\r\n   Begin server.ucAlt a\r\nEnd\r\nAttribute VB_Name = "
        "\"F\"\r\n"
        "ProjectName = \"Server\"\r\n";
    const std::string kStarted =
        "Begin VB.Form F\r\n   Begin Anlage_Formula.ucPanel p\r\nProjectName=\"Anlage_Formula\"\r\n"
        "      Begin Anlage_Formula.ucKnopf k\r\n   Begin server.ucAlt a\r\nEnd\r\nAttribute VB_Name = "
        "\"F\"\r\n"
        "ProjectName = \"Server\"\r\n";
    struct Case {
        const char* line;
        const char* source;  // below the server project
        const char* target;
        const std::string& after;
    };
    const Case kCases[] = {
        {"Form=FSTART.FRM", "FSTART.FRM", "FSTART.frm", kStarted},
        {"Form=start.frm", "start.frm", "start.frm", kStarted},
        {"Form=Fx.frm", "Fx.frm", "Fx.frm", kStarted},
        {"Form=FStart2.frm", "FStart2.frm", "FStart2.frm", kPrefixed},
        {"UserControl=Start.ctl", "Start.ctl", "Start.ctl", kPrefixed},
        {"PropertyPage=ppA.pag", "ppA.pag", "ppA.pag", kPrefixed},
        {"UserDocument=udA.dob", "udA.dob", "udA.dob", kPrefixed},
        {"Designer=Start.dsr", "Start.dsr", "Start.dsr", kBody},
        {"Module=Start; Start.bas", "Start.bas", "Start.bas", kBody},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.line);
        WriteBytes(c_.Host(std::string("Projekte/Server/") + k.source), kBody);
        std::string sEntry;
        EXPECT_TRUE(GetSourceFileDescription(k.line, kServer, kTarget, sEntry));
        EXPECT_EQ(Target(k.target), k.after);
        EXPECT_EQ(ReadBytes(c_.Host(std::string("Projekte/Server/") + k.source)), kBody)
            << "source untouched";
    }
    EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(SourceFileDescriptionTest, ReadOnlyTargetIsMadeWritableAndOverwritten) {
    auto& fso = pfs::FileSystem::Instance();
    std::string bytes = Source("Projekte/Server/MHaupt.bas");
    WriteBytes(c_.Host(kTargetHost + "/MHaupt.bas"), "old");
    fso.SetAttributes(kTarget + "\\MHaupt.bas", pfs::kReadOnly);
    std::string sEntry;
    EXPECT_TRUE(GetSourceFileDescription("Module=MHaupt; MHaupt.bas", kServer, kTarget, sEntry));
    EXPECT_EQ(Target("MHaupt.bas"), bytes);
    EXPECT_EQ(fso.GetAttributes(kTarget + "\\MHaupt.bas") & pfs::kReadOnly, 0);
    EXPECT_TRUE(ui_.boxes().empty());
}

// A copy carries the source's attributes except read-only, whether it is copied as it stands or
// copied and edited in one write.
TEST_F(SourceFileDescriptionTest, AttributesTravelWithTheCopyExceptReadOnly) {
    auto& fso = pfs::FileSystem::Instance();
    const std::pair<const char*, std::string> kCases[] = {
        {"Module=MHaupt; MHaupt.bas", "MHaupt.bas"},  // copied as it stands
        {"Form=FStart.frm", "FStart.frm"},            // copied and edited
    };
    for (const auto& [line, name] : kCases) {
        SCOPED_TRACE(line);
        Source("Projekte/Server/" + name);
        fso.SetAttributes(kServer + "\\" + name, pfs::kReadOnly | pfs::kHidden | pfs::kArchive);
        std::string sEntry;
        EXPECT_TRUE(GetSourceFileDescription(line, kServer, kTarget, sEntry));
        EXPECT_EQ(fso.GetAttributes(kTarget + "\\" + name), pfs::kHidden | pfs::kArchive);
        EXPECT_EQ(fso.GetAttributes(kServer + "\\" + name), pfs::kReadOnly | pfs::kHidden | pfs::kArchive);
    }
}

// With no source, a form of that name already in the target directory belongs to the new project
// and is edited.
TEST_F(SourceFileDescriptionTest, MissingSourceEditsAFormAlreadyInTheTarget) {
    WriteBytes(c_.Host(kTargetHost + "/FMain.frm"), "   Begin Server.uc a\r\n");
    std::string sEntry;
    EXPECT_TRUE(GetSourceFileDescription("Form=FMain.frm", kServer, kTarget, sEntry));
    EXPECT_EQ(sEntry, "Form=FMain.frm");
    EXPECT_EQ(Target("FMain.frm"), "   Begin Anlage_Formula.uc a\r\n");
}

TEST_F(SourceFileDescriptionTest, PermissionDeniedEndsSilently) {
    Source("Projekte/Server/MHaupt.bas");
    testlib::ImmutablePath locked(c_.Host(kTargetHost));
    if (!locked.on()) GTEST_SKIP() << "the host does not let this process set the immutable flag";
    std::string sEntry;
    EXPECT_FALSE(GetSourceFileDescription("Module=MHaupt; MHaupt.bas", kServer, kTarget, sEntry));
    EXPECT_EQ(sEntry, "Module=MHaupt; MHaupt.bas") << "the entry is described before any file is touched";
    EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(SourceFileDescriptionTest, OtherErrorsShowTheCommonBoxWithThreeBlanks) {
    struct Case {
        const char* why;
        const char* line;
        std::string target;
        int number;
    };
    Source("Projekte/Gemeinsam/FStart.frm");
    const Case kCases[] = {
        {"a file name without an extension", "Form=FStart", kTarget, 5},
        {"a module entry without \";\"", "Module=MHaupt MHaupt.bas", kTarget, 5},
        {"a resource entry too short for its quotes", "ResFile32=\"", kTarget, 5},
        {"a target directory that does not exist", "Form=..\\Gemeinsam\\FStart.frm", "C:\\Fehlt", 76},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        ui_.ClearBoxes();
        std::string sEntry;
        EXPECT_FALSE(GetSourceFileDescription(k.line, kServer, k.target, sEntry));
        testlib::ExpectErrorBox(ui_, "GetSourceFileDescription", k.number);
    }
}

}  // namespace
