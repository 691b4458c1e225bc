// The path functions and the code page conversion, which are the same on every host (the host side:
// file_system_posix_test.cpp and file_system_win32_test.cpp).
#include "platform/fs/file_system.h"

#include <gtest/gtest.h>

namespace platform::fs {
namespace {

// Results come back in one normal form, whatever the spelling: "c:/Projekte/x.tar.gz" gives the
// parent "C:\Projekte", with the letter in upper case and backslashes. A backslash at the end does
// not count, so "C:\Projekte\" has the file name "Projekte" and the parent "C:". For a share,
// server and share name together are the drive. Only the last dot splits off the extension.
TEST(WindowsPathTest, NamesOfPaths) {
    struct Case {
        const char* path;
        const char* drive;
        const char* parent;
        const char* file;
        const char* base;
        const char* ext;
    };
    // clang-format off
    const Case kCases[] = {
        // path                          drive              parent               file      base    ext
        {"C:\\Projekte\\Anlage\\a.vbp",  "C:",              "C:\\Projekte\\Anlage", "a.vbp", "a",  "vbp"},
        {"c:/Projekte/x.tar.gz",         "C:",              "C:\\Projekte",      "x.tar.gz", "x.tar", "gz"},
        {"C:\\Projekte\\",               "C:",              "C:",                "Projekte", "Projekte", ""},
        {"\\\\Server\\Freigabe\\x",      "\\\\Server\\Freigabe", "\\\\Server\\Freigabe", "x", "x", ""},
        {"..\\Gemeinsam\\FStart.frm",    "",                "..\\Gemeinsam",     "FStart.frm", "FStart", "frm"},
        {"C:\\",                         "C:",              "",                  "",       "",     ""},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileSystem::GetDriveName(c.path), c.drive);
        EXPECT_EQ(FileSystem::GetParentFolderName(c.path), c.parent);
        EXPECT_EQ(FileSystem::GetFileName(c.path), c.file);
        EXPECT_EQ(FileSystem::GetBaseName(c.path), c.base);
        EXPECT_EQ(FileSystem::GetExtensionName(c.path), c.ext);
    }
}

// Each ".." takes away one folder until only the drive or share is left, and further ones do
// nothing: of the three in the "passwd" row the first removes "Projekte" and the other two find
// nothing to remove.
TEST(WindowsPathTest, JoiningNeverClimbsAboveTheRoot) {
    struct Case {
        const char* folder;
        const char* name;
        const char* built;
    };
    // clang-format off
    const Case kCases[] = {
        {"C:\\Projekte\\Anlage",  "a.frm",                 "C:\\Projekte\\Anlage\\a.frm"},
        {"C:\\Projekte\\Anlage\\", "..\\Gemeinsam\\b.frm",  "C:\\Projekte\\Gemeinsam\\b.frm"},
        {"C:\\Projekte",          "..\\..\\..\\etc\\passwd", "C:\\etc\\passwd"},   // stops at the drive
        {"C:\\Projekte",          "../..//x/./y",           "C:\\x\\y"},           // "/" separates too
        {"\\\\S\\F\\a",           "..\\..\\..\\b",          "\\\\S\\F\\b"},        // never above the share
        {"C:\\Projekte",          "D:\\x",                  "C:\\Projekte\\x"},    // a drive in the name is no escape
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(FileSystem::BuildPath(c.folder, c.name), c.built);
    }
    // The arguments are the other way round from BuildPath: the path first, then the folder it is
    // relative to.
    EXPECT_EQ(FileSystem::AbsolutePath("..\\Gemeinsam\\b.frm", "C:\\P\\Client"), "C:\\P\\Gemeinsam\\b.frm");
    // A leading backslash keeps only the drive of the base folder.
    EXPECT_EQ(FileSystem::AbsolutePath("\\x", "C:\\P\\Client"), "C:\\x");
    // Here a drive in the path wins over the base folder, while BuildPath drops it.
    EXPECT_EQ(FileSystem::AbsolutePath("D:\\y\\..\\z", "C:\\P"), "D:\\z");
}

TEST(Cp1252Test, ConvertsBothWaysAndKeepsTheUnassignedBytes) {
    std::string all;
    // Starts at 1, so the zero byte is not covered.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    // 0x81 has no character in Windows-1252 and becomes U+0081, which is C2 81 in UTF-8; that is
    // what lets it survive the way back.
    EXPECT_EQ(Cp1252ToUtf8("\x80\xC4\xE4\xDF\x81"), "€Ääß\xC2\x81");
    // The literal is split because "e" is a hex digit and would be read as part of the escape
    // \xDF.
    EXPECT_EQ(Utf8ToCp1252("Grüße €"),
              "Gr\xFC\xDF"
              "e \x80");
    // One "?" stands for each character, not each byte: the two three-byte characters give two,
    // and the stray bytes FF and C3 give one each.
    EXPECT_EQ(Utf8ToCp1252("日本 \xFF\xC3"), "?? ??");  // not in the code page; ill-formed bytes
}

TEST(TempNameTest, LooksLikeThePlatformsAndVaries) {
    std::string a = FileSystem::GetTempName();
    // The length is 3 for "rad", 5 that vary and 4 for ".tmp". It is asserted first because
    // substr(8) throws on a string shorter than 8.
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a.substr(0, 3), "rad");
    EXPECT_EQ(a.substr(8), ".tmp");
    bool varied = false;
    // Two random names may be equal by chance, so up to 20 more are drawn and the first different
    // one ends the loop.
    for (int i = 0; i < 20 && !varied; ++i) varied = FileSystem::GetTempName() != a;
    EXPECT_TRUE(varied);
}

}  // namespace
}  // namespace platform::fs
