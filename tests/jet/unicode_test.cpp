#include "jet/unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace jet::unicode {
namespace {

constexpr char16_t R = 0xFFFD;

std::vector<uint8_t> LittleEndian(std::u16string_view units) {
    std::vector<uint8_t> bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    return bytes;
}

// Ill-formed UTF-8 and what it becomes: one U+FFFD for each maximal subpart (the longest start of a
// well-formed sequence, else one byte), and the strict form names the first bad byte. Every way
// into UTF-16 (units, stored bytes, the length Jet counts) must agree on it.
TEST(UnicodeTest, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        const char* why;
        std::string utf8;
        std::u16string utf16;
        std::optional<size_t> first_bad;
    };
    const Case kCases[] = {
        {"cut two-byte sequence at the end", "Stra\xC3", {u'S', u't', u'r', u'a', R}, 4},
        {"cut three-byte sequence at the end", "\xE2\x82", {R}, 0},
        {"cut three-byte sequence before ASCII", "x\xE2\x82y", {u'x', R, u'y'}, 1},
        {"cut four-byte sequence", "\xF0\x9F\x98", {R}, 0},
        {"cut four-byte sequence before a lead byte", "\xF0\x9F\x98\xC3\xA4", {R, u'\u00E4'}, 0},
        {"overlong two-byte forms (C0, C1)", "\xC0\xAF\xC1\xBF", {R, R, R, R}, 0},
        {"overlong three-byte form", "\xE0\x80\xAF", {R, R, R}, 0},
        {"overlong three-byte form below U+0800", "\xE0\x9F\xBF", {R, R, R}, 0},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", {R, R, R, R}, 0},
        {"high surrogate as UTF-8", "\xED\xA0\x80", {R, R, R}, 0},
        {"low surrogate as UTF-8", "a\xED\xBF\xBF", {u'a', R, R, R}, 1},
        {"surrogate pair as UTF-8 (CESU-8)", "\xED\xA0\xBD\xED\xB2\xA9", {R, R, R, R, R, R}, 0},
        {"U+110000", "\xF4\x90\x80\x80", {R, R, R, R}, 0},
        {"lead byte F5 with its trail", "\xF5\x80\x80\x80", {R, R, R, R}, 0},
        {"five-byte form", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}, 0},
        {"bytes C0, C1, F5 to FF alone", "\xC0\xC1\xF5\xF6\xF7\xF8\xFB\xFC\xFD\xFE\xFF",
         std::u16string(11, R), 0},
        {"stray continuation bytes", "ok\x80\xBF", {u'o', u'k', R, R}, 2},
        {"Latin-1 text", "M\xFCller", {u'M', R, u'l', u'l', u'e', u'r'}, 1},
        {"the Unicode Standard's example",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         {u'a', R, R, R, u'b', R, u'c', R, R, u'd'},
         1},
        // Well-formed edges convert exactly, U+FFFD itself included.
        {"edges of each length",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD",
         {0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD},
         std::nullopt},
        {"U+10000 and U+10FFFF",
         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         {0xD800, 0xDC00, 0xDBFF, 0xDFFF},
         std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf8ToUtf16Le(c.utf8), LittleEndian(c.utf16));
        EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size());
        EXPECT_EQ(FirstBadUtf8Byte(c.utf8), c.first_bad);
        std::u16string decoded;  // one code point at a time, as the engine's own loops go
        for (size_t i = 0; i < c.utf8.size();) {
            const int32_t cp = NextUtf8(c.utf8, &i);
            std::string one;
            AppendUtf8(cp == kIllFormed ? kReplacement : static_cast<char32_t>(cp), &one);
            decoded += Utf8ToUtf16(one);
        }
        EXPECT_EQ(decoded, c.utf16);
        if (!c.first_bad) {
            EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
            EXPECT_EQ(Utf16LeToUtf8(LittleEndian(c.utf16)), c.utf8);
        }
    }
}

// Unpaired surrogates become U+FFFD each, in code units and in stored bytes (whose ASCII runs take
// a path of their own); an odd last stored byte is half a unit and becomes U+FFFD too.
TEST(UnicodeTest, LoneSurrogatesAndHalfUnitsBecomeReplacements) {
    struct Case {
        const char* why;
        std::u16string utf16;
        std::string utf8;
    };
    const Case kCases[] = {
        {"high surrogate at the end", {u'a', 0xD800}, "a\xEF\xBF\xBD"},
        {"high surrogate before ASCII",
         {0xD83D, u'a', u'b'},
         "\xEF\xBF\xBD"
         "ab"},
        {"high surrogate before a BMP letter", {0xD83D, 0x00E4}, "\xEF\xBF\xBD\xC3\xA4"},
        {"low surrogate alone",
         {u'x', 0xDE00, u'y'},
         "x\xEF\xBF\xBD"
         "y"},
        {"pair in the wrong order", {0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two highs, then a low", {0xD800, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"a pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(Utf16LeToUtf8(LittleEndian(c.utf16)), c.utf8);
    }
    const std::vector<uint8_t> odd = {'A', 0, 'B'};
    EXPECT_EQ(Utf16LeToUtf8(odd), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace jet::unicode
