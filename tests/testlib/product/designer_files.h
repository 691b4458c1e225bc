// testlib/product/designer_files.h
// Fixtures for the designer copy tests: a temporary tree mapped as drive C:, files written and read
// as raw bytes on the host, CR LF text joined from lines, and a folder that refuses writes even to
// root (the immutable flag), for the permission-denied paths.
#pragma once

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
#include "testlib/engine/file_contents.h"
#include "testlib/engine/immutable_path.h"
#include "testlib/engine/temp_dir.h"

namespace testlib {

// Lines joined with CR LF after each, as the designer writes them.
inline std::string CrLf(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

inline void WriteBytes(const std::string& host_path, const std::string& bytes) {
    std::filesystem::create_directories(Utf8Path(host_path).parent_path());
    WriteText(host_path, bytes);
}

inline std::string ReadBytes(const std::string& host_path) { return ReadText(host_path); }

// Every regular file below `root`, as paths relative to it with "/" between names, sorted.
inline std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> files;
    const std::filesystem::path base = Utf8Path(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
        if (!entry.is_regular_file()) continue;
        std::u8string name = std::filesystem::relative(entry.path(), base).generic_u8string();
        files.emplace_back(name.begin(), name.end());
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
    TempDir dir_;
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

}  // namespace testlib
