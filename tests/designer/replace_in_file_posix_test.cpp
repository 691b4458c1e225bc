// ReplaceInFile when the disk refuses the write: a file size limit, and a disk that is really full
// (a small memory file system).
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designer/MGlobalFuntions.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/product/designer_files.h"

namespace {

using MGlobalFuntions::ReplaceInFile;
using testlib::DriveC;
using testlib::ReadBytes;
using testlib::WriteBytes;

const std::string kForm = "C:\\Anlage\\FStart.frm";

// A write that fails part-way (the kernel refuses bytes past the file-size limit, as a full disk
// would) must leave the user's file as it was, report the error and leave nothing behind.
TEST(ReplaceInFileTest, FailedWriteLeavesTheFileAsItWas) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    std::string before;
    for (int i = 0; i < 2000; ++i) before += "   Begin Server.ucPanel p" + std::to_string(i) + "\r\n";
    WriteBytes(c.Host("Anlage/FStart.frm"), before);

    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 8192;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool result = ReplaceInFile(kForm, "", false, "   Begin Server.", "   Begin Anlage_Formula.");
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(result);
    EXPECT_EQ(ReadBytes(c.Host("Anlage/FStart.frm")), before);
    EXPECT_EQ(testlib::FilesBelow(c.root()), std::vector<std::string>{"C/Anlage/FStart.frm"});
    testlib::ExpectErrorBox(ui, "ReplaceInFile", 0);
}

// The same with a disk that is really full: a small memory file system, mounted in a mount namespace of
// this process alone (so nothing outside sees it, and it goes when the process ends).
TEST(ReplaceInFileTest, FullDiskLeavesTheFileAsItWas) {
    DriveC c;
    platform::ui::ScriptedUi ui;
    std::string disk = c.Host("Anlage");
    std::filesystem::create_directories(disk);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "the host does not let this process mount a small file system";
    }
    std::string before;
    while (before.size() < 40000)
        before += "   Begin Server.ucPanel p" + std::to_string(before.size()) + "\r\n";
    WriteBytes(c.Host("Anlage/FStart.frm"), before);
    ASSERT_EQ(ReadBytes(c.Host("Anlage/FStart.frm")), before);

    bool result = ReplaceInFile(kForm, "", false, "   Begin Server.", "   Begin Anlage_Formula.");
    std::vector<std::string> left = testlib::FilesBelow(disk);
    std::string after = ReadBytes(c.Host("Anlage/FStart.frm"));
    umount2(disk.c_str(), MNT_DETACH);

    EXPECT_FALSE(result);
    EXPECT_EQ(after, before);
    EXPECT_EQ(left, std::vector<std::string>{"FStart.frm"});
    testlib::ExpectErrorBox(ui, "ReplaceInFile", 61);
}

}  // namespace
