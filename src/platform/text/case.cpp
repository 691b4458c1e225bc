// What the case functions of both platforms share: UTF-8 checks and the ASCII fast path. The case
// mapping itself is the host's (case_posix.cpp: ICU; case_win32.cpp: the Windows NLS functions).
#include "platform/text/case.h"

#include <cstdint>
#include <cstring>

#include "platform/text/ascii.h"
#include "platform/text/unicode.h"

namespace platform::text {

bool IsValidUtf8(const std::string& bytes) { return !FirstBadUtf8Byte(bytes).has_value(); }

size_t CharCount(const std::string& utf8) {
    size_t count = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t at = i;
        if (NextUtf8(utf8, &at) == kIllFormed) at = i + 1;
        i = at;
        ++count;
    }
    return count;
}

bool LowerLatin1Into(std::string_view utf8, std::string& out) {
    // Lowering ASCII and Latin-1 letters keeps every byte's place, so the result is written into a
    // buffer of the text's own size instead of growing a character at a time; runs of eight ASCII
    // bytes are lowered at once.
    const size_t size = utf8.size();
    out.resize(size);
    char* to = out.data();
    const char* from = utf8.data();
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, from + i, 8);
            if ((word & kHigh) == 0) {
                // Bytes below 0x80: the high bit of a byte plus (0x80 - 'A') is set from 'A' up, of
                // the byte plus (0x7F - 'Z') from beyond 'Z'; no sum carries into the next byte.
                const uint64_t from_a = word + kOnes * (0x80 - 'A');
                const uint64_t beyond_z = word + kOnes * (0x7F - 'Z');
                const uint64_t upper = from_a & ~beyond_z & kHigh;
                word |= upper >> 2;  // 0x80 >> 2 is the case bit 0x20
                std::memcpy(to + i, &word, 8);
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(from[i]);
        if (c < 0x80) {
            to[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            ++i;
            continue;
        }
        const auto n = i + 1 < size ? static_cast<unsigned char>(from[i + 1]) : 0;
        if ((c != 0xC2 && c != 0xC3) || n < 0x80 || n > 0xBF) return false;
        // U+0080..U+00BF have no case; U+00C0..U+00DE (but U+00D7) lower to U+00E0..U+00FE.
        to[i] = static_cast<char>(c);
        to[i + 1] = static_cast<char>(c == 0xC3 && n <= 0x9E && n != 0x97 ? n + 0x20 : n);
        i += 2;
    }
    return true;
}

void LowerCaseInto(std::string_view utf8, std::string& out) {
    // Beyond Latin-1, or not UTF-8: the whole text goes through the host's mapping.
    if (!LowerLatin1Into(utf8, out)) out = LowerCase(std::string(utf8));
}

bool EqualsCaseBlind(std::string_view a, std::string_view b) {
    // Directory lookups compare every entry of a folder with one name: keep the ASCII case free of
    // allocations. ASCII text folds to the same length, so differing lengths differ.
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
            if (x != y) return false;
        }
        return true;
    }
    return CompareCaseBlind(std::string(a), std::string(b)) == 0;
}

}  // namespace platform::text
