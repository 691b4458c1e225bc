/*
 * Pins down the group file that CreateGroupProject writes from a dictionary of numbered project
 * names, and what the call returns. Each test sets up its own drive C and a scripted UI that
 * records message boxes, calls the function with a Windows path and reads the file back through
 * the host path. Success is a Variant holding True and no box; failure is an Empty Variant and an
 * error box.
 */
#include <gtest/gtest.h>

#include "designer/MGlobalFuntions.h"
#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/product/designer_files.h"

namespace {

using MGlobalFuntions::CreateGroupProject;
using testlib::CrLf;
using testlib::DriveC;
using testlib::ReadBytes;

// Key 0 gives the StartupProject line and the higher keys give Project lines, whatever the order
// of adding: 2, 1, 0 still comes out as A, B, C.
TEST(CreateGroupProjectTest, KeysAreReadInAscendingOrder) {
    struct Case {
        const char* why;
        std::vector<std::pair<int32_t, std::string>> added;  // in the order of adding
        std::string written;
    };
    // The last item is UTF-8 (C3 9C) and must be written as the single byte DC. Its literals are
    // split because a "b" right after a hex escape would be read as one more hex digit.
    const Case kCases[] = {
        {"the conversion run adds key 1 first",
         {{1, "OVFormula\\Anlage Formula"}, {0, "Anlage"}},
         CrLf({"VBGROUP 5.0", "StartupProject=Anlage.vbp", "Project=OVFormula\\Anlage Formula.vbp"})},
        {"three projects added backwards",
         {{2, "C"}, {1, "B"}, {0, "A"}},
         CrLf({"VBGROUP 5.0", "StartupProject=A.vbp", "Project=B.vbp", "Project=C.vbp"})},
        {"key 0 alone", {{0, "Anlage"}}, CrLf({"VBGROUP 5.0", "StartupProject=Anlage.vbp"})},
        {"no projects", {}, CrLf({"VBGROUP 5.0"})},
        {"an item in the file's code page",
         {{0,
           "\xC3\x9C"
           "bung"}},
         CrLf({"VBGROUP 5.0",
               "StartupProject=\xDC"
               "bung.vbp"})},
    };
    DriveC c;
    platform::ui::ScriptedUi ui;
    // The folder has to exist beforehand. All cases write the same Anlage.vbg, so a short result
    // after a longer one also shows that no old lines remain.
    std::filesystem::create_directories(c.Host("Anlage"));
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        support::Dictionary<int32_t, std::string> dicProjects;
        for (const auto& [key, item] : k.added) dicProjects.Add(key, item);
        jet::dao::Variant vResult = CreateGroupProject("C:\\Anlage", "Anlage", dicProjects);
        EXPECT_EQ(vResult, jet::dao::Variant(true));
        EXPECT_EQ(ReadBytes(c.Host("Anlage/Anlage.vbg")), k.written);
    }
    EXPECT_TRUE(ui.boxes().empty());
}

// The old file names Alt.vbp, so the comparison fails if its contents survive.
TEST(CreateGroupProjectTest, ReadOnlyGroupFileIsReplaced) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    testlib::WriteBytes(c.Host("Anlage/Anlage.vbg"), "VBGROUP 5.0\r\nStartupProject=Alt.vbp\r\n");
    platform::fs::FileSystem::Instance().SetAttributes("C:\\Anlage\\Anlage.vbg", platform::fs::kReadOnly);
    support::Dictionary<int32_t, std::string> dicProjects;
    dicProjects.Add(0, "Anlage");
    EXPECT_EQ(CreateGroupProject("C:\\Anlage", "Anlage", dicProjects), jet::dao::Variant(true));
    EXPECT_EQ(ReadBytes(c.Host("Anlage/Anlage.vbg")), CrLf({"VBGROUP 5.0", "StartupProject=Anlage.vbp"}));
    EXPECT_TRUE(ui.boxes().empty());
}

// C:\Fehlt is never created, which gives error 76, Visual Basic's "Path not found".
TEST(CreateGroupProjectTest, ErrorLeavesTheResultEmptyAndShowsTheBoxWithFiveBlanks) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    support::Dictionary<int32_t, std::string> dicProjects;
    dicProjects.Add(0, "Anlage");
    // The result is left unassigned: Empty, not Null.
    const jet::dao::Variant vResult = CreateGroupProject("C:\\Fehlt", "Anlage", dicProjects);
    EXPECT_TRUE(vResult.IsEmpty()) << vResult.DebugString();
    EXPECT_FALSE(vResult.IsNull());
    testlib::ExpectErrorBox(ui, "CreateGroupProject", 76, 5);
}

}  // namespace
