/*
 * Checks ReplaceInFile, which edits the description part of a form file, meaning the lines before
 * the Attribute VB_Name line, and leaves the code below it alone. A table of before and after
 * bytes runs through both the file version and EditDescriptionText, which makes the same edit in
 * memory, so the two must agree. The remaining tests cover file attributes, a missing file and a
 * folder that takes no new file. Message boxes are recorded by the scripted UI, since some
 * failures have to stay silent.
 */
#include <gtest/gtest.h>

#include "designer/MGlobalFuntions.h"
#include "designer/description_edit.h"
#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/product/designer_files.h"

namespace {

using MGlobalFuntions::ReplaceInFile;
using testlib::DriveC;
using testlib::ReadBytes;
using testlib::WriteBytes;
namespace pfs = platform::fs;

// The path as ReplaceInFile sees it; the tests reach the same file on the host as
// c.Host("Anlage/FStart.frm").
const std::string kForm = "C:\\Anlage\\FStart.frm";

// One edit with the file's bytes before and after it. With an empty key, each occurrence of find
// is replaced within its line. With a key, a line must contain both key and find, and the whole
// line then becomes key=replace; once stops after the first such line.
struct Case {
    const char* why;
    std::string before;
    const char* key;
    bool once;
    const char* find;
    const char* replace;
    std::string after;
};

TEST(ReplaceInFileTest, RewritesOnlyTheDescriptionPart) {
    // A keyed edit drops everything else on the line: the indented ProjectName = "Server" 'x
    // becomes ProjectName="Anlage_Formula", without blanks or trailing comment. Line ends are only
    // LF or CR LF, so a file ending in "' x" and a lone CR has an unfinished last line and gets CR
    // LF after that CR.
    const Case kCases[] = {
        {"prefix edit: nested declarations too, nothing from the attribute line on",
         "Begin VB.Form FStart\r\n   Begin Server.ucA a\r\n      Begin Server.ucB b\r\nEnd\r\n"
         "Attribute VB_Name = \"FStart\"\r\n'   Begin Server.ucA in code\r\n",
         "", false, "   Begin Server.", "   Begin Anlage.",
         "Begin VB.Form FStart\r\n   Begin Anlage.ucA a\r\n      Begin Anlage.ucB b\r\nEnd\r\n"
         "Attribute VB_Name = \"FStart\"\r\n'   Begin Server.ucA in code\r\n"},
        {"no attribute line: edited throughout; a last line without break gets CR LF",
         "   Begin Server.a\r\nx\r\n   Begin Server.b", "", false, "   Begin Server.", "   Begin Anlage.",
         "   Begin Anlage.a\r\nx\r\n   Begin Anlage.b\r\n"},
        {"the marker needs its quote: without it the line is description",
         "Attribute VB_Name = FStart\r\n   Begin Server.a\r\n", "", false, "   Begin Server.",
         "   Begin Anlage.", "Attribute VB_Name = FStart\r\n   Begin Anlage.a\r\n"},
        {"every occurrence in a line, left to right", "a Server. b Server.Server.\r\n", "", false, "Server.",
         "Anlage_Formula.", "a Anlage_Formula. b Anlage_Formula.Anlage_Formula.\r\n"},
        {"letter case counts", "   Begin server.a\r\n   BEGIN Server.b\r\n", "", false, "   Begin Server.",
         "   Begin Anlage.", "   Begin server.a\r\n   BEGIN Server.b\r\n"},
        {"keyed and once: the first matching line as a whole, indentation lost; the second stays",
         "Begin VB.Form FStart\r\n      ProjectName     =   \"Server\" 'x\r\n      ProjectName = "
         "\"Server\"\r\n",
         "ProjectName", true, "\"Server\"", "\"Anlage_Formula\"",
         "Begin VB.Form FStart\r\nProjectName=\"Anlage_Formula\"\r\n      ProjectName = \"Server\"\r\n"},
        {"keyed, not once: every matching line", "ProjectName \"Server\"\r\n ProjectName=\"Server\"\r\n",
         "ProjectName", false, "\"Server\"", "\"A\"", "ProjectName=\"A\"\r\nProjectName=\"A\"\r\n"},
        {"keyed: a line needs both the key and the search text", "ProjectName=\"Other\"\r\n\"Server\"\r\n",
         "ProjectName", true, "\"Server\"", "\"A\"", "ProjectName=\"Other\"\r\n\"Server\"\r\n"},
        {"LF endings become CR LF; a lone CR is text of its line; Windows-1252 bytes stay; empty lines stay",
         "Caption = \"\xDC"
         "bersicht\"\n\n   Begin Server.a\rEnd",
         "", false, "   Begin Server.", "   Begin Anlage.",
         "Caption = \"\xDC"
         "bersicht\"\r\n\r\n   Begin Anlage.a\rEnd\r\n"},
        {"below the attribute line a lone CR stays where it was: no line break is made of it",
         "   Begin Server.a\r\nAttribute VB_Name = \"FStart\"\r\nMsgBox \"a\rb\"\r\n' x\r", "", false,
         "   Begin Server.", "   Begin Anlage.",
         "   Begin Anlage.a\r\nAttribute VB_Name = \"FStart\"\r\nMsgBox \"a\rb\"\r\n' x\r\r\n"},
        {"the replacement goes in in the file's code page", "   Begin Server.a\r\n", "", false, "Server",
         "\xC3\x9C"
         "bersicht",
         "   Begin \xDC"
         "bersicht.a\r\n"},
    };
    DriveC c;
    platform::ui::ScriptedUi ui;
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        WriteBytes(c.Host("Anlage/FStart.frm"), k.before);
        // True means the edit ran, not that something was found: the case about letter case
        // changes nothing and still expects true.
        EXPECT_TRUE(ReplaceInFile(kForm, k.key, k.once, k.find, k.replace));
        EXPECT_EQ(ReadBytes(c.Host("Anlage/FStart.frm")), k.after);
        // The copy's form of the same edit, on the bytes in one pass.
        EXPECT_EQ(MGlobalFuntions::EditDescriptionText(k.before, {{k.key, k.once, k.find, k.replace}}),
                  k.after);
    }
    // Checked once after all cases, as the boxes and the drive are shared by them; a box or a
    // leftover file from any case would show here.
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(testlib::FilesBelow(c.root()), std::vector<std::string>{"C/Anlage/FStart.frm"})
        << "no temporary file stays behind";
}

// Read-only must not stop the edit, and it is gone afterwards, while hidden has to survive. The
// mask limits the comparison to these two bits, so other attributes of the file do not matter.
TEST(ReplaceInFileTest, ReadOnlyFileIsEditedAndStaysWritableAndHidden) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    auto& fso = pfs::FileSystem::Instance();
    WriteBytes(c.Host("Anlage/FStart.frm"), "   Begin Server.a\r\n");
    fso.SetAttributes(kForm, pfs::kReadOnly | pfs::kHidden);
    EXPECT_TRUE(ReplaceInFile(kForm, "", false, "Server.", "Anlage."));
    EXPECT_EQ(ReadBytes(c.Host("Anlage/FStart.frm")), "   Begin Anlage.a\r\n");
    EXPECT_EQ(fso.GetAttributes(kForm) & (pfs::kReadOnly | pfs::kHidden), pfs::kHidden);
    EXPECT_TRUE(ui.boxes().empty());
}

// A missing file is an ordinary false, not an error to report to the user. Not even the folder
// exists here.
TEST(ReplaceInFileTest, MissingFileIsFalseWithoutBox) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    EXPECT_FALSE(ReplaceInFile("C:\\Anlage\\Fehlt.frm", "", false, "a", "b"));
    EXPECT_TRUE(ui.boxes().empty());
}

// The temporary file is made beside the edited file: in a folder that takes no new file the edit
// fails with permission denied (silently), even though the file itself could be written in place.
TEST(ReplaceInFileTest, PermissionDeniedEndsSilentlyAndChangesNothing) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    // Written before the folder is locked, because afterwards no file can be created in it. The
    // line ends in a bare LF on purpose: a successful edit would turn it into CR LF, so even a
    // rewrite without the replacement would be noticed below.
    WriteBytes(c.Host("Anlage/FStart.frm"), "   Begin Server.a\n");
    // The immutable flag also binds a process running as root, which plain permission bits would
    // not stop. Being declared after the drive, this object is destroyed before it.
    testlib::ImmutablePath locked(c.Host("Anlage"));
    // Setting the flag needs a privilege and a file system that supports it, so the test is
    // skipped where either is lacking.
    if (!locked.on()) GTEST_SKIP() << "the host does not let this process set the immutable flag";
    EXPECT_FALSE(ReplaceInFile(kForm, "", false, "Server.", "Anlage."));
    EXPECT_EQ(ReadBytes(c.Host("Anlage/FStart.frm")), "   Begin Server.a\n");
    EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
