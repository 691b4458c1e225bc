#include "platform/text/case.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace platform::text {

namespace {

std::string AsciiMap(const std::string& s, bool upper) {
    std::string out = s;
    for (char& c : out) {
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string ToUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool IsAscii(const std::string& s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    if (static_cast<size_t>(length) != bytes.size()) return false;
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

size_t CharCount(const std::string& utf8) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    size_t count = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        int32_t at = 0;
        int32_t length = static_cast<int32_t>(std::min<size_t>(utf8.size() - i, 4));
        UChar32 c;
        U8_NEXT(s + i, at, length, c);
        i += c < 0 ? 1 : static_cast<size_t>(at);
        ++count;
    }
    return count;
}

std::string LowerCase(const std::string& utf8) {
    if (!IsValidUtf8(utf8)) return AsciiMap(utf8, false);
    return ToUtf8(icu::UnicodeString::fromUTF8(utf8).toLower(icu::Locale::getRoot()));
}

std::string UpperCase(const std::string& utf8) {
    if (!IsValidUtf8(utf8)) return AsciiMap(utf8, true);
    return ToUtf8(icu::UnicodeString::fromUTF8(utf8).toUpper(icu::Locale::getRoot()));
}

std::string FoldCase(const std::string& utf8) {
    // Keys and names are mostly ASCII; ICU is only needed beyond it.
    if (IsAscii(utf8) || !IsValidUtf8(utf8)) return AsciiMap(utf8, false);
    return ToUtf8(icu::UnicodeString::fromUTF8(utf8).foldCase(U_FOLD_CASE_DEFAULT));
}

int CompareCaseBlind(const std::string& a, const std::string& b) {
    if (!(IsAscii(a) && IsAscii(b)) && IsValidUtf8(a) && IsValidUtf8(b)) {
        // Code point order of the folded forms; UTF-8 byte order is code point order.
        int r = FoldCase(a).compare(FoldCase(b));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    int r = AsciiMap(a, false).compare(AsciiMap(b, false));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool EqualsCaseBlind(const std::string& a, const std::string& b) {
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
    return CompareCaseBlind(a, b) == 0;
}

}  // namespace platform::text
