/*
 * Checks that SchreibschutzAufheben takes the read-only bit off a file and keeps the other
 * attributes, returns true when there is no such file, and returns false with a message box when
 * the file system refuses the change. Attributes are set and read back through the shared
 * FileSystem instance, on a test drive C:.
 */
#include <gtest/gtest.h>

#include "designer/MGlobalFuntions.h"
#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/product/designer_files.h"

namespace {

using MGlobalFuntions::SchreibschutzAufheben;
using testlib::DriveC;
namespace pfs = platform::fs;

TEST(SchreibschutzAufhebenTest, ClearsOnlyTheReadOnlyBit) {
    struct Case {
        const char* why;
        int32_t before;
        int32_t after;
    };
    const Case kCases[] = {
        {"hidden and read-only stays hidden", pfs::kReadOnly | pfs::kHidden, pfs::kHidden},
        {"system and archive stay", pfs::kReadOnly | pfs::kSystem | pfs::kArchive,
         pfs::kSystem | pfs::kArchive},
        {"a writable file is left as it is", pfs::kHidden, pfs::kHidden},
    };
    DriveC c;
    platform::ui::ScriptedUi ui;
    auto& fso = pfs::FileSystem::Instance();
    testlib::WriteBytes(c.Host("Anlage/FStart.frx"), "x");
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        // The full attribute set is written anew for each case, so nothing carries over although
        // all cases use the same file.
        fso.SetAttributes("C:\\Anlage\\FStart.frx", k.before);
        EXPECT_TRUE(SchreibschutzAufheben("C:\\Anlage\\FStart.frx"));
        // Windows gives every file it writes the archive bit: compare the others, and the archive bit
        // only where it was set.
        int32_t after = fso.GetAttributes("C:\\Anlage\\FStart.frx");
        EXPECT_EQ(after & ~pfs::kArchive, k.after & ~pfs::kArchive);
        if ((k.after & pfs::kArchive) != 0) {
            EXPECT_NE(after & pfs::kArchive, 0);
        }
    }
    // A caller therefore need not ask first whether the file exists.
    EXPECT_TRUE(SchreibschutzAufheben("C:\\Anlage\\Fehlt.frx")) << "a missing file is no error";
    EXPECT_TRUE(ui.boxes().empty());
}

// Permission denied is reported here (only the copy and the edit end silently on it).
TEST(SchreibschutzAufhebenTest, ErrorShowsTheCommonBoxWithThreeBlanks) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    testlib::WriteBytes(c.Host("Anlage/FStart.frx"), "x");
    pfs::FileSystem::Instance().SetAttributes("C:\\Anlage\\FStart.frx", pfs::kReadOnly);
    // Read-only has to be set before this lock, which would refuse that change too. Being declared
    // last, locked is also destroyed first, before the drive it points into.
    testlib::ImmutablePath locked(c.Host("Anlage/FStart.frx"));
    if (!locked.on()) GTEST_SKIP() << "the host does not let this process set the immutable flag";
    EXPECT_FALSE(SchreibschutzAufheben("C:\\Anlage\\FStart.frx"));
    testlib::ExpectErrorBox(ui, "SchreibschutzAufheben", 70);
}

}  // namespace
