/*
 * Runs SaveDesignerFile on small projects laid out on a test drive C: and compares what it writes
 * byte for byte. The call takes a project file line by line, rewrites the lines that carry the
 * project's name, and has the files named by entries copied beside the new project file by
 * GetSourceFileDescription. Source and target names stay in module variables between calls, so the
 * fixture resets them before each test. Failure shows in two separate ways, the return value and
 * the message boxes gathered by the scripted UI, and the tests check both.
 */
#include <gtest/gtest.h>

#include "designer/MCopyDesignerFiles.h"
#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/product/designer_files.h"

namespace {

using MCopyDesignerFiles::SaveDesignerFile;
using testlib::CrLf;
using testlib::DriveC;
using testlib::ReadBytes;
using testlib::WriteBytes;

class SaveDesignerFileTest : public ::testing::Test {
 protected:
    // The module's names and extension table outlive a call; without the reset a test could pass
    // or fail on what the one before it left behind.
    void SetUp() override { MCopyDesignerFiles::ResetModuleState(); }
    DriveC c_;
    platform::ui::ScriptedUi ui_;
};

// The two copies of a conversion run for the single project Anlage, from a server project Server and
// a client project Client whose files carry Windows-1252 umlauts and mixed line ends.
TEST_F(SaveDesignerFileTest, ConversionRunCopiesBothHalvesByteForByte) {
    // Held in one constant because the line must come out exactly as it went in: its relative path
    // is not shortened, and no file is copied for it.
    const std::string kRef =
        "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\..\\WINDOWS\\system32\\stdole2.tlb#"
        "OLE "
        "Automation";
    // The Module line ends in \n alone, yet the expected copy is built with CrLf throughout. The
    // literal is split after \xDC because the b that follows would be read as another hex digit of
    // the escape.
    WriteBytes(c_.Host("Projekte/Server/Server.vbp"),
               "Type=Exe\r\n" + kRef +
                   "\r\nForm=..\\Gemeinsam\\FStart.frm\r\nModule=MServer;   MServer.bas\n"
                   "Class=cMesswert; Klassen\\cMesswert.cls\r\nStartup=\"FStart\"\r\nName=\"Server\"\r\n"
                   "Title=\"Server \xDC"
                   "berwachung\"\r\nExeName32=\"Server.exe\"\r\nProjectName=Server\r\n"
                   "Command32=\"\"\r\n\r\n[Orvella]\r\nProjectName=Server\r\nParentProject=Server");
    // The project name occurs both where it must change and where it must not. The two Begin
    // Server. prefixes and the ProjectName property change; the label's caption and the comment in
    // Form_Load contain the same words and stay.
    const std::string kStartForm =
        "VERSION 5.00\r\nBegin VB.Form FStart \r\n   Caption         =   \"Anlagen\xFC"
        "bersicht\"\r\n"
        "   Begin Server.ucRahmen ucRahmen1 \r\n      ProjectName     =   \"Server\"\r\n"
        "      Begin Server.ucKnopf cmdStart \r\n         Caption         =   \"Gr\xFC\xDF"
        "e\"\r\n      End\r\n"
        "   End\r\n   Begin VB.Label lblInfo \r\n      Caption         =   \"ProjectName \"\"Server\"\"\"\r\n"
        "   End\r\nEnd\r\nAttribute VB_Name = \"FStart\"\r\nAttribute VB_Creatable = False\r\n"
        "Private Sub Form_Load()\r\n   ' ProjectName = \"Server\"   Begin Server.ucKnopf\r\nEnd Sub\r\n";
    // The length 9 is given because the data starts with a zero byte, at which a plain literal
    // would end and leave an empty string. The bytes include a lone \r and a lone \n, so a copy
    // that adjusted line ends would show.
    const std::string kFrx = std::string("\x00\x01\r\x1A\xFF lt\n", 9);
    WriteBytes(c_.Host("Projekte/Gemeinsam/FStart.frm"), kStartForm);
    WriteBytes(c_.Host("Projekte/Gemeinsam/FStart.frx"), kFrx);
    WriteBytes(c_.Host("Projekte/Server/MServer.bas"), "Attribute VB_Name = \"MServer\"\r\n");
    WriteBytes(c_.Host("Projekte/Server/Klassen/cMesswert.cls"), "VERSION 1.0 CLASS\r\n");

    WriteBytes(c_.Host("Projekte/Client/Client.vbp"),
               CrLf({"Type=Exe", "Form=FMain.frm", "Form=MAIN.FRM", "UserControl=ucAnzeige.ctl",
                     "Startup=\"FMain\"", "Name=\"Client\"", "ExeName32=\"Client.exe\"", "ProjectName=Client",
                     "[orvella]", "ProjectName=Client"}));
    WriteBytes(c_.Host("Projekte/Client/FMain.frm"),
               "Begin VB.Form FMain\r\n   Begin Client.ucAnzeige a\r\n   End\r\nEnd\r\n"
               "Attribute VB_Name = \"FMain\"\r\n");
    // The entry MAIN.FRM has to find this file despite the letter case. The copy takes its base
    // name from the entry and its extension from the table, which gives MAIN.frm.
    WriteBytes(c_.Host("Projekte/Client/main.frm"), "Begin VB.Form FHaupt\r\nEnd\r\n");
    WriteBytes(c_.Host("Projekte/Client/ucAnzeige.ctl"), "Begin VB.UserControl ucAnzeige\r\nEnd\r\n");

    // The run: the server's project becomes the formula project, the client's the main project.
    EXPECT_TRUE(SaveDesignerFile("C:\\Projekte\\Server", "Server", "C:\\Projekte\\Anlage\\OVFormula",
                                 "Anlage Formula", 1, "", "", "Anlage"));
    // The empty last argument makes this the main project: its ProjectName line becomes
    // ProjectName=Anlage, where the formula project got Parentproject=Anlage. The call also
    // replaces the names kept in the module, so Client. is now the prefix changed in the forms, no
    // longer Server.
    EXPECT_TRUE(
        SaveDesignerFile("C:\\Projekte\\Client", "Client", "C:\\Projekte\\Anlage", "Anlage", 1, "", "", ""));
    EXPECT_TRUE(ui_.boxes().empty());

    // The file name keeps the blank of Anlage Formula, while the Name, Title and ExeName32 values
    // use Anlage_Formula. Paths are cut to file names, so ..\Gemeinsam\FStart.frm becomes
    // FStart.frm, and the three blanks after MServer; shrink to one. ParentProject=Server stays,
    // since this is not a stand-alone call.
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/OVFormula/Anlage Formula.vbp")),
              CrLf({"Type=Exe", kRef, "Form=FStart.frm", "Module=MServer; MServer.bas",
                    "Class=cMesswert; cMesswert.cls", "Startup=\"FStart\"", "Name=\"Anlage_Formula\"",
                    "Title=\"Anlage_Formula\"", "ExeName32=\"Anlage_Formula.exe\"", "Parentproject=Anlage",
                    "Command32=\"\"", "", "[Orvella4]", "Parentproject=Anlage", "ParentProject=Server"}));
    // The ProjectName property loses its indentation and the blanks around the equals sign because
    // the whole line is replaced; the Begin lines keep theirs because only the prefix changes.
    EXPECT_EQ(
        ReadBytes(c_.Host("Projekte/Anlage/OVFormula/FStart.frm")),
        "VERSION 5.00\r\nBegin VB.Form FStart \r\n   Caption         =   \"Anlagen\xFC"
        "bersicht\"\r\n"
        "   Begin Anlage_Formula.ucRahmen ucRahmen1 \r\nProjectName=\"Anlage_Formula\"\r\n"
        "      Begin Anlage_Formula.ucKnopf cmdStart \r\n         Caption         =   \"Gr\xFC\xDF"
        "e\"\r\n"
        "      End\r\n   End\r\n   Begin VB.Label lblInfo \r\n"
        "      Caption         =   \"ProjectName \"\"Server\"\"\"\r\n   End\r\nEnd\r\n"
        "Attribute VB_Name = \"FStart\"\r\nAttribute VB_Creatable = False\r\n"
        "Private Sub Form_Load()\r\n   ' ProjectName = \"Server\"   Begin Server.ucKnopf\r\nEnd Sub\r\n");
    // No entry names the .frx. It comes along because it lies beside FStart.frm, and it must not
    // pass through the text edits made to the form.
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/OVFormula/FStart.frx")), kFrx);
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/OVFormula/MServer.bas")),
              "Attribute VB_Name = \"MServer\"\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/OVFormula/cMesswert.cls")), "VERSION 1.0 CLASS\r\n");

    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/Anlage.vbp")),
              CrLf({"Type=Exe", "Form=FMain.frm", "Form=MAIN.frm", "UserControl=ucAnzeige.ctl",
                    "Startup=\"FMain\"", "Name=\"Anlage\"", "ExeName32=\"Anlage.exe\"", "ProjectName=Anlage",
                    "[Orvella4]", "ProjectName=Anlage"}));
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/FMain.frm")),
              "Begin VB.Form FMain\r\n   Begin Anlage.ucAnzeige a\r\n   End\r\nEnd\r\nAttribute VB_Name = "
              "\"FMain\"\r\n");
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/MAIN.frm")), "Begin VB.Form FHaupt\r\nEnd\r\n");
    // The exact list also proves what was not made: no .frx for FMain, which has none at the
    // source, and no file in a subfolder such as Klassen.
    EXPECT_EQ(
        testlib::FilesBelow(c_.Host("Projekte/Anlage")),
        (std::vector<std::string>{"Anlage.vbp", "FMain.frm", "MAIN.frm", "OVFormula/Anlage Formula.vbp",
                                  "OVFormula/FStart.frm", "OVFormula/FStart.frx", "OVFormula/MServer.bas",
                                  "OVFormula/cMesswert.cls", "ucAnzeige.ctl"}));
}

// One source line and the call's switches -> the lines written for it.
TEST_F(SaveDesignerFileTest, LineRules) {
    // Mind the order when adding a case: kind stands before target_name here, but after it in the
    // call.
    struct Case {
        const char* why;
        std::string line;
        int32_t kind;
        const char* target_name;
        const char* remote;
        const char* stand_alone;
        const char* parent;
        // An empty list means that the line is dropped and the file comes out empty; several
        // elements mean that one source line gave several.
        std::vector<std::string> written;
    };
    // RemotePath is built from directory, backslash, name and .vb, so an empty directory and the
    // name Neu Name give \Neu_Name.vb. A name in percent signs takes another form,
    // \%RemotePath%\%Ziel%.vb, in which the D: passed in does not appear. With stand_alone set,
    // ParentProject=alt yields three lines: ProjectName=Neu in its place, then the section heading
    // and ProjectName=Neu once more.
    const Case kCases[] = {
        {"keys without regard to case", "NAME=\"x\"", 1, "Neu Projekt", "", "", "", {"Name=\"Neu_Projekt\""}},
        {"exename32 in lower case", "exename32=\"x.exe\"", 2, "Neu", "", "", "", {"ExeName32=\"Neu.exe\""}},
        {"kind 3 makes a .vb", "ExeName32=\"x.exe\"", 3, "Neu", "", "", "", {"ExeName32=\"Neu.vb\""}},
        {"another kind drops the line", "ExeName32=\"x.exe\"", 7, "Neu", "", "", "", {}},
        {"a blank before \"=\" is no key", "Name =\"x\"", 1, "Neu", "", "", "", {"Name =\"x\""}},
        {"split at the first \"=\" only", "Title=a=b", 1, "Neu", "", "", "", {"Title=\"Neu\""}},
        {"the environment's heading in any case", "[ORVELLA]", 1, "Neu", "", "", "", {"[Orvella4]"}},
        {"other headings stay", "[Orvella4]", 1, "Neu", "", "", "", {"[Orvella4]"}},
        {"a line without \"=\" stays", "  \xE4hnlich  ", 1, "Neu", "", "", "", {"  \xE4hnlich  "}},
        {"RemotePath with the run's empty directory",
         "RemotePath=x",
         1,
         "Neu Name",
         "",
         "",
         "",
         {"RemotePath=\\Neu_Name.vb"}},
        {"RemotePath with a directory",
         "RemotePath=x",
         1,
         "Neu",
         "\\\\srv\\vb",
         "",
         "",
         {"RemotePath=\\\\srv\\vb\\Neu.vb"}},
        {"RemotePath to a variable name",
         "RemotePath=x",
         1,
         "%Ziel%",
         "D:",
         "",
         "",
         {"RemotePath=\\%RemotePath%\\%Ziel%.vb"}},
        {"project becomes ProjectName", "Project=alt", 1, "Neu", "", "", "", {"ProjectName=Neu"}},
        {"ProjectName without a parent", "projectname=alt", 1, "Neu", "", "", "", {"ProjectName=Neu"}},
        {"ProjectName with a parent",
         "ProjectName=alt",
         1,
         "Neu",
         "",
         "",
         "Anlage",
         {"Parentproject=Anlage"}},
        {"ParentProject stays in a dependent project",
         "ParentProject=alt",
         1,
         "Neu",
         "",
         "",
         "",
         {"ParentProject=alt"}},
        {"stand-alone: ParentProject names the project itself, and the section is appended",
         "ParentProject=alt",
         1,
         "Neu",
         "",
         "ja",
         "",
         {"ProjectName=Neu", "[Orvella4]", "ProjectName=Neu"}},
        {"other keys stay", "Startup=\"FStart\"", 1, "Neu", "", "", "", {"Startup=\"FStart\""}},
        {"a name with an umlaut goes into the file in its code page",
         "Name=\"x\"",
         1,
         "\xC3\x9C"
         "bung",
         "",
         "",
         "",
         {"Name=\"\xDC"
          "bung\""}},
    };
    // The cases share one drive and mostly one target name, so Neu.vbp is written many times over;
    // the exact comparison holds only if each call replaces the old file and appends nothing to
    // it.
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        std::string extension = k.kind == 3 ? ".ebp" : ".vbp";
        WriteBytes(c_.Host("Quelle/Alt" + extension), k.line + "\r\n");
        // The case before this one runs with kind 3, whose table would otherwise still be in
        // force, while the source for this case lies at Alt.vbp.
        if (k.kind == 7) MCopyDesignerFiles::FillExtensionTable(1);  // another kind keeps the last table
        EXPECT_TRUE(SaveDesignerFile("C:\\Quelle", "Alt", "C:\\Ziel", k.target_name, k.kind, k.remote,
                                     k.stand_alone, k.parent));
        std::string written;
        for (const std::string& line : k.written) written += line + "\r\n";
        EXPECT_EQ(ReadBytes(c_.Host(std::string("Ziel/") + k.target_name + extension)), written);
        // The context is left set when the call returns.
        EXPECT_EQ(MCopyDesignerFiles::gsSourceName, "Alt");
    }
    EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(SaveDesignerFileTest, MissingSourceProjectChangesNothing) {
    // With Projekte in place, Anlage could have been created, so its absence below shows that the
    // call gave up before making directories.
    std::filesystem::create_directories(c_.Host("Projekte"));
    EXPECT_FALSE(SaveDesignerFile("C:\\Projekte\\Server", "Server", "C:\\Projekte\\Anlage\\OVFormula",
                                  "Anlage Formula", 1, "", "", "Anlage"));
    EXPECT_FALSE(std::filesystem::exists(c_.Host("Projekte/Anlage")));
    EXPECT_TRUE(ui_.boxes().empty());
    // The name is expected with its blank, as passed in, not in the Anlage_Formula form written
    // inside the files.
    EXPECT_EQ(MCopyDesignerFiles::gsTargetName, "Anlage Formula")
        << "the context is set before the source is looked for";
}

// None of the three levels below C: exists beforehand; one call must make Neu, Anlage and
// OVFormula before it can write A.vbp.
TEST_F(SaveDesignerFileTest, MissingTargetDirectoriesAreCreated) {
    WriteBytes(c_.Host("Projekte/Server/Server.vbp"), "Name=\"Server\"\r\n");
    EXPECT_TRUE(
        SaveDesignerFile("C:\\Projekte\\Server", "Server", "C:\\Neu\\Anlage\\OVFormula", "A", 1, "", "", ""));
    EXPECT_EQ(ReadBytes(c_.Host("Neu/Anlage/OVFormula/A.vbp")), "Name=\"A\"\r\n");
}

// An entry that cannot be described is reported by GetSourceFileDescription and stays as it stood;
// the copy goes on with the next line.
TEST_F(SaveDesignerFileTest, EntryThatFailsStaysAsItStood) {
    // FOhnePunkt has no dot and so no extension, which makes the entry fail. Because it stands
    // first, the lines after it prove that the copy went on: the module is still copied and Name
    // still rewritten.
    WriteBytes(c_.Host("Projekte/Server/Server.vbp"),
               CrLf({"Form=FOhnePunkt", "Module=MHaupt; MHaupt.bas", "Name=\"S\""}));
    WriteBytes(c_.Host("Projekte/Server/MHaupt.bas"), "x\r\n");
    EXPECT_TRUE(
        SaveDesignerFile("C:\\Projekte\\Server", "Server", "C:\\Projekte\\Anlage", "Anlage", 1, "", "", ""));
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/Anlage.vbp")),
              CrLf({"Form=FOhnePunkt", "Module=MHaupt; MHaupt.bas", "Name=\"Anlage\""}));
    EXPECT_EQ(ReadBytes(c_.Host("Projekte/Anlage/MHaupt.bas")), "x\r\n");
    // The call returned true although a box came up, so a caller cannot take true to mean that
    // each entry was copied.
    testlib::ExpectErrorBox(ui_, "GetSourceFileDescription", 5);
}

TEST_F(SaveDesignerFileTest, ErrorShowsTheCommonBoxWithThreeBlanks) {
    WriteBytes(c_.Host("Projekte/Server/Server.vbp"), "Name=\"Server\"\r\n");
    // A plain file named Anlage blocks the directory of that name, so the target cannot be
    // created.
    WriteBytes(c_.Host("Projekte/Anlage"), "a file where the directory should be");
    // The result is false as for a missing source, but here a box comes with it; the return value
    // alone does not tell the two apart.
    EXPECT_FALSE(
        SaveDesignerFile("C:\\Projekte\\Server", "Server", "C:\\Projekte\\Anlage", "Anlage", 1, "", "", ""));
    testlib::ExpectErrorBox(ui_, "SaveDesignerFile", 58);
}

}  // namespace
