// testlib/designer_files.h
// Fixtures for the designer copy tests: a temporary tree mapped as drive C:, files written and read
// as raw bytes on the host, CR LF text joined from lines, and a folder that refuses writes even to
// root (the immutable flag), for the permission-denied paths.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/file_contents.h"
#include "testlib/temp_dir.h"

namespace designer_test {

// Lines joined with CR LF after each, as the designer writes them.
inline std::string CrLf(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

inline void WriteBytes(const std::string& host_path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
    std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& host_path) { return testlib::ReadText(host_path); }

// Every regular file below `root`, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A temporary tree whose folder "C" is the drive C:.
class DriveC {
 public:
    DriveC() {
        std::filesystem::create_directories(dir_.File("C"));
        platform::fs::FileSystem::Instance().MapDrive('C', dir_.File("C"));
    }
    // The host path of "C:\<windows_rest>" ("Projekte\Server\Server.vbp"), "\" turned into "/".
    std::string Host(std::string windows_rest) const {
        for (char& c : windows_rest) {
            if (c == '\\') c = '/';
        }
        return dir_.File("C") + "/" + windows_rest;
    }
    const std::string& root() const { return dir_.path(); }

 private:
    testlib::TempDir dir_;
};

// Sets or clears the immutable flag of a host file or folder: nothing can be created in, removed from
// or written to it, not even by root. False when the host does not allow it (no privilege, a file
// system without the flag); the caller then skips.
inline bool SetImmutable(const std::string& host_path, bool on) {
    int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// Holds a host file or folder immutable for its lifetime.
class ImmutablePath {
 public:
    explicit ImmutablePath(std::string host_path) : path_(std::move(host_path)), on_(SetImmutable(path_, true)) {}
    ~ImmutablePath() {
        if (on_) SetImmutable(path_, false);
    }
    ImmutablePath(const ImmutablePath&) = delete;
    ImmutablePath& operator=(const ImmutablePath&) = delete;
    bool on() const { return on_; }

 private:
    std::string path_;
    bool on_;
};

// The one box of a trapped error: the number (any when `number` is 0), three blanks (or `blanks`), the
// platform's description; OK only; titled with the procedure's name.
inline void ExpectErrorBox(const platform::ui::ScriptedUi& ui, const std::string& title, int number,
                           int blanks = 3) {
    ASSERT_EQ(ui.boxes().size(), 1u) << "one error box";
    const auto& box = ui.boxes().front();
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.style, platform::ui::kOkOnly);
    size_t digits = box.text.find_first_not_of("0123456789");
    ASSERT_GT(digits, 0u) << box.text;
    if (number != 0) {
        EXPECT_EQ(box.text.substr(0, digits), std::to_string(number)) << box.text;
    }
    std::string prefix = box.text.substr(0, digits) + std::string(static_cast<size_t>(blanks), ' ');
    EXPECT_EQ(box.text.substr(0, prefix.size()), prefix) << box.text;
    ASSERT_GT(box.text.size(), prefix.size()) << box.text;
    EXPECT_NE(box.text[prefix.size()], ' ') << box.text;
}

}  // namespace designer_test
