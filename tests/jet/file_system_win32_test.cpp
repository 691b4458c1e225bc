// The engine's file access on Windows: a database that someone else holds open is refused with the
// engine's "file already in use" and left as it was; readers are never shut out; rename replaces;
// names are UTF-8 all the way to the wide API. A handle of our own opened the way Jet opens a
// database (read and write, sharing both) stands in for the other process: Windows checks sharing
// per handle, so it refuses the same way.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/file_system.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"

namespace {

std::wstring Wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
    w.pop_back();
    return w;
}

// Holds `path` open as another program would, until destroyed.
class ForeignHandle {
 public:
    ForeignHandle(const std::string& path, DWORD share)
        : h_(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~ForeignHandle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
    HANDLE h_;
};

constexpr DWORD kJetShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Two pages of 'p', written through the engine's own file access (a narrow std::ofstream would
// take a UTF-8 name in the ANSI code page).
std::string MakeFile(const testlib::TempDir& dir, const std::string& name) {
    std::string path = dir.File(name);
    (void)jet::DefaultFileSystem().Remove(path);
    auto file = jet::DefaultFileSystem().Open(path, jet::OpenMode::kCreateNew);
    EXPECT_TRUE(file.ok()) << file.status().ToString();
    if (file.ok()) {
        EXPECT_TRUE((*file)->WriteAt(0, std::vector<uint8_t>(8192, 'p')).ok());
    }
    return path;
}

TEST(Win32FileSystem, AWriterIsRefusedWhileAnotherProgramHoldsTheDatabaseOrItsLockFile) {
    testlib::TempDir dir;
    jet::FileSystem& fs = jet::DefaultFileSystem();
    struct Case {
        const char* what;
        const char* held;  // the file held open, relative to the database "Anlage.ovs"
        bool refused;
    };
    const Case kCases[] = {
        {"the database itself", "Anlage.ovs", true},
        {"its lock file", "Anlage.ldb", true},
        {"another database's lock file", "Andere.ldb", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string path = MakeFile(dir, "Anlage.ovs");
        ForeignHandle other(dir.File(c.held), kJetShare);
        ASSERT_TRUE(other.ok());
        auto writer = fs.Open(path, jet::OpenMode::kReadWrite);
        if (c.refused) {
            ASSERT_FALSE(writer.ok());
            EXPECT_EQ(writer.status().number(), jet::ErrorNumber::kFileInUse);
            EXPECT_NE(writer.status().description().find("file already in use"), std::string::npos);
        } else {
            EXPECT_TRUE(writer.ok()) << writer.status().ToString();
        }
        // Reading is never refused, and nothing was written.
        auto reader = fs.Open(path, jet::OpenMode::kReadOnly);
        ASSERT_TRUE(reader.ok()) << reader.status().ToString();
        std::vector<uint8_t> page(4096);
        EXPECT_TRUE((*reader)->ReadAt(4096, page).ok());
        EXPECT_EQ(page, std::vector<uint8_t>(4096, 'p'));
    }
}

TEST(Win32FileSystem, ALockFileLeftBehindByACrashDoesNotStopAWriter) {
    testlib::TempDir dir;
    std::string path = MakeFile(dir, "Anlage.ovs");
    testlib::WriteText(dir.File("Anlage.ldb"), std::string(64, 'x'));  // closed: nobody holds it
    auto writer = jet::DefaultFileSystem().Open(path, jet::OpenMode::kReadWrite);
    EXPECT_TRUE(writer.ok()) << writer.status().ToString();
}

TEST(Win32FileSystem, OpensOfOnePathInThisProcessShareTheFileAndKeepOthersOut) {
    testlib::TempDir dir;
    jet::FileSystem& fs = jet::DefaultFileSystem();
    std::string path = MakeFile(dir, "Anlage.ovs");
    auto first = fs.Open(path, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(first.ok());
    // The same file under another spelling of its name.
    std::string other_spelling = dir.File("ANLAGE.OVS");
    auto second = fs.Open(other_spelling, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(second.ok()) << second.status().ToString();
    const std::vector<uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE((*first)->WriteAt(10, bytes).ok());
    std::vector<uint8_t> back(3);
    ASSERT_TRUE((*second)->ReadAt(10, back).ok());
    EXPECT_EQ(back, bytes);
    // A program that opens it for writing as Jet does is kept out while we write.
    ForeignHandle jet_program(path, kJetShare);
    EXPECT_FALSE(jet_program.ok());
}

TEST(Win32FileSystem, RenameReplacesAnExistingFileAndNamesStayUnicode) {
    testlib::TempDir dir;
    jet::FileSystem& fs = jet::DefaultFileSystem();
    std::string from = MakeFile(dir, "Übung neu.ovs");
    std::string to = dir.File("Übung.ovs");
    {
        auto old = fs.Open(to, jet::OpenMode::kCreateNew);
        ASSERT_TRUE(old.ok());
        ASSERT_TRUE((*old)->WriteAt(0, std::vector<uint8_t>(3, 'o')).ok());
    }
    ASSERT_TRUE(fs.Rename(from, to).ok());
    EXPECT_FALSE(fs.Exists(from));
    // The wide API sees the name as written, not its ANSI misreading ("Ãœbung.ovs").
    EXPECT_NE(GetFileAttributesW(Wide(to).c_str()), INVALID_FILE_ATTRIBUTES);
    auto file = fs.Open(to, jet::OpenMode::kReadOnly);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ((*file)->Size().value(), 8192u);
    EXPECT_EQ(fs.Rename(dir.File("missing.ovs"), to).number(), jet::ErrorNumber::kFileNotFound);
}

TEST(Win32FileSystem, LongPathsWork) {
    testlib::TempDir dir;
    jet::FileSystem& fs = jet::DefaultFileSystem();
    // Past MAX_PATH (260) in all, through folders of legal length.
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetFullPathNameW(Wide(dir.path()).c_str(), MAX_PATH, folder.data(), nullptr));
    for (int i = 0; i < 3; ++i) {
        folder += L"\\" + std::wstring(100, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    utf8.pop_back();
    std::string path = utf8 + "\\single.ovs";
    ASSERT_GT(path.size(), 300u);
    auto file = fs.Open(path, jet::OpenMode::kCreateNew);
    ASSERT_TRUE(file.ok()) << file.status().ToString();
    const std::vector<uint8_t> bytes(4096, 7);
    ASSERT_TRUE((*file)->WriteAt(0, bytes).ok());
    file->reset();
    EXPECT_TRUE(fs.Exists(path));
    EXPECT_TRUE(fs.Remove(path).ok());
    EXPECT_FALSE(fs.Exists(path));
}

}  // namespace
