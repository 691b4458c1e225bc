// The file system object on Windows, without a drive map: native paths, the files' own attributes,
// the machine's drives, and the faults a port to Windows meets (a file copied onto itself found by
// its file index, not st_ino; a read-only file deleted only after its attribute is cleared; a copy
// replacing an existing file; names with umlauts through the wide API).
#include <windows.h>

#include <gtest/gtest.h>
// The file system object has members of these names.
#undef CopyFile
#undef DeleteFile

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"

namespace platform::fs {
namespace {

int32_t ErrorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// The test's folder as a native Windows path ("Z:\...\t-123").
std::string NativeFolder(const testlib::TempDir& dir) {
    wchar_t full[MAX_PATH];
    int n = MultiByteToWideChar(CP_UTF8, 0, dir.path().c_str(), -1, full, MAX_PATH);
    std::wstring wide(full, static_cast<size_t>(n - 1));
    DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    std::string out(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, full, static_cast<int>(length),
                                                            nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, full, static_cast<int>(length), out.data(), static_cast<int>(out.size()),
                        nullptr, nullptr);
    return out;
}

TEST(FileSystemWin32Test, NativePathsCopyDeleteAndAttributes) {
    testlib::TempDir dir;
    FileSystem fs;  // no map: the paths are the host's own
    const std::string root = NativeFolder(dir);
    EXPECT_EQ(fs.ToHost(root + "\\a\\..\\b"), root + "\\b");
    fs.CreateFolder(root + "\\Übung");
    EXPECT_TRUE(fs.FolderExists(root + "\\ÜBUNG"));  // the file system ignores case
    fs.WriteLines(root + "\\Übung\\Übung.vbp", {"Type=Exe", "Name=\"Übung\""});
    // The name on the disk is the wide one, not its ANSI misreading.
    EXPECT_EQ(fs.Files(root + "\\Übung"), std::vector<std::string>{"Übung.vbp"});
    EXPECT_EQ(fs.ReadLines(root + "\\übung\\übung.VBP"),
              (std::vector<std::string>{"Type=Exe", "Name=\"Übung\""}));

    // A copy onto an existing file replaces it; onto itself (another spelling) leaves it.
    fs.WriteLines(root + "\\Übung\\neu.vbp", {"neu"});
    fs.CopyFile(root + "\\Übung\\neu.vbp", root + "\\Übung\\Übung.vbp");
    EXPECT_EQ(fs.ReadLines(root + "\\Übung\\Übung.vbp"), std::vector<std::string>{"neu"});
    fs.CopyFile(root + "\\Übung\\neu.vbp", root + "\\übung\\NEU.vbp");
    EXPECT_EQ(fs.ReadLines(root + "\\Übung\\neu.vbp"), std::vector<std::string>{"neu"});
    EXPECT_EQ(
        ErrorNumberOf([&] { fs.CopyFile(root + "\\Übung\\neu.vbp", root + "\\Übung\\Übung.vbp", false); }),
        58);

    // Read-only, hidden and system are the file's own bits; a read-only file is neither replaced nor
    // deleted unless forced, and forcing clears the bit first (Windows deletes no read-only file).
    fs.SetAttributes(root + "\\Übung\\Übung.vbp", kReadOnly | kHidden | kSystem);
    EXPECT_EQ(fs.GetAttributes(root + "\\Übung\\Übung.vbp") & (kReadOnly | kHidden | kSystem),
              kReadOnly | kHidden | kSystem);
    EXPECT_EQ(ErrorNumberOf([&] { fs.CopyFile(root + "\\Übung\\neu.vbp", root + "\\Übung\\Übung.vbp"); }),
              70);
    EXPECT_EQ(ErrorNumberOf([&] { fs.WriteLines(root + "\\Übung\\Übung.vbp", {"x"}); }), 70);
    EXPECT_EQ(ErrorNumberOf([&] { fs.DeleteFile(root + "\\Übung\\Übung.vbp"); }), 70);
    fs.DeleteFile(root + "\\Übung\\Übung.vbp", true);
    EXPECT_FALSE(fs.FileExists(root + "\\Übung\\Übung.vbp"));
    EXPECT_NE(fs.GetAttributes(root + "\\Übung") & kDirectory, 0);

    EXPECT_EQ(ErrorNumberOf([&] { fs.CopyFile(root + "\\none.txt", root + "\\x.txt"); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { fs.CreateFolder(root + "\\x\\y"); }), 76);
    EXPECT_EQ(ErrorNumberOf([&] { fs.SubFolders(root + "\\nothing"); }), 76);
}

TEST(FileSystemWin32Test, TheMachinesDrivesAndAMappedOne) {
    testlib::TempDir dir;
    FileSystem fs;
    std::map<char, std::string> drives = fs.drives();
    EXPECT_TRUE(drives.count('C'));
    EXPECT_TRUE(fs.DriveExists("C:"));
    EXPECT_TRUE(fs.DriveExists("c:\\"));
    // A letter no drive has is not ready, whatever the text around it.
    char unused = 0;
    for (char letter = 'Y'; letter > 'D' && unused == 0; --letter) {
        if (drives.count(letter) == 0) unused = letter;
    }
    ASSERT_NE(unused, 0);
    EXPECT_FALSE(fs.DriveExists(std::string(1, unused) + ":"));
    EXPECT_FALSE(fs.DriveExists("C:\\Windows"));
    // A mapped letter (tests, --drive) lists its folder and resolves into it.
    fs.MapDrive(unused, dir.path());
    EXPECT_EQ(fs.drives().at(unused), dir.path());
    EXPECT_TRUE(fs.DriveExists(std::string(1, unused) + ":"));
    fs.WriteLines(std::string(1, unused) + ":\\a.txt", {"x"});
    EXPECT_EQ(testlib::ReadText(dir.File("a.txt")), "x\r\n");
}

}  // namespace
}  // namespace platform::fs
