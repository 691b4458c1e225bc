// platform/text/ascii.h
// ASCII-only helpers shared by the case functions of both platforms.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

inline bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Maps A-Z to a-z (or back) and leaves every other byte as it is.
inline std::string AsciiMap(const std::string& s, bool upper) {
    std::string out = s;
    for (char& c : out) {
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

inline int Sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

}  // namespace platform::text
