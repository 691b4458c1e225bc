// app/common/utf8_path.h
// A std::filesystem path from UTF-8 text. A path made from a plain std::string is taken in the
// ANSI code page on Windows, which turns "Übung.vbp" into "Ãœbung.vbp"; from char8_t it is UTF-8
// on every platform.
#pragma once

#include <filesystem>
#include <string>

namespace app {

inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace app
