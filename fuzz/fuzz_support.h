// What the fuzz targets share: a check that keeps the input when a promise is broken, splitting an
// input into its parts, whole-file bytes on the host, and a scratch folder of the process's own.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A broken promise: the line is printed, then the trap makes libFuzzer keep the input.
#define Require(condition)                                                                 \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "broken at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            __builtin_trap();                                                              \
        }                                                                                  \
    } while (false)

namespace fuzz {

// Inputs with several parts separate them by this byte (see each target).
inline constexpr char kPartSeparator = '\x1E';

inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = s.find(kPartSeparator); at != std::string::npos; at = s.find(kPartSeparator, start)) {
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(s.substr(start));
    return parts;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A new folder "<name>-XXXXXX" in memory (/dev/shm) when the host has it, else under TMPDIR or /tmp.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : (tmp ? tmp : "/tmp");
    std::string pattern = root + "/" + name + "-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

}  // namespace fuzz
