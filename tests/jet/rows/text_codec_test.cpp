/*
 * Checks the conversion between UTF-8 and the stored text forms: plain UTF-16LE, and a compressed
 * form that starts with FF FE and can hold a character in one byte. Decoding is compared with
 * fixed byte strings. Encoding is checked by decoding its output again, and by a few exact bytes
 * and sizes.
 */
#include "jet/rows/text_codec.h"

#include <gtest/gtest.h>

namespace jet::rows {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

TEST(TextCodecTest, DecodesStoredForms) {
    struct Case {
        const char* why;
        std::vector<uint8_t> stored;
        const char* text;
    };
    // In compressed mode E4 stands for U+00E4, and a 00 byte switches to two-byte units until the
    // next 00. The surrogates D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Expected
    // strings are split where a following b or c would otherwise be read as part of the hex
    // escape.
    const Case kCases[] = {
        {"plain UTF-16LE", Bytes({'M', 0, 0xFC, 0, 'l', 0}), "M\xC3\xBCl"},
        {"UTF-16LE runs of ASCII around a wider unit", Bytes({'a', 0, 'b', 0, 0xAC, 0x20, 'c', 0, 'd', 0}),
         "ab\xE2\x82\xAC"
         "cd"},
        {"compressed ASCII alone", Bytes({0xFF, 0xFE, 'A', 'r', 'i', 'a', 'l'}), "Arial"},
        {"compressed, one byte per character", Bytes({0xFF, 0xFE, 'a', 0xE4, 'b'}),
         "a\xC3\xA4"
         "b"},
        {"00 switches to UTF-16 and back", Bytes({0xFF, 0xFE, 'a', 0, 0xAC, 0x20, 0, 'b'}),
         "a\xE2\x82\xAC"
         "b"},
        {"string may end in UTF-16 mode", Bytes({0xFF, 0xFE, 0, 0x3A, 0x04}), "\xD0\xBA"},
        {"surrogate pair", Bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
        {"lone surrogate becomes U+FFFD", Bytes({0x3D, 0xD8, 'x', 0}), "\xEF\xBF\xBDx"},
        {"odd trailing byte becomes U+FFFD", Bytes({'a', 0, 'b'}), "a\xEF\xBF\xBD"},
        {"empty", Bytes({}), ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DecodeText(c.stored), c.text);
    }
}

TEST(TextCodecTest, EncodeRoundTripsAndCompressesOnlyWhenItCan) {
    struct Case {
        const char* text;
        bool compress;
        bool expect_compressed;
    };
    // Compression costs two header bytes and saves one per character: two characters take 4 bytes
    // either way, three take 5 instead of 6.
    const Case kCases[] = {
        {"Arial 10", true, true},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         true, true},                         // Latin-1 letters fit one byte
        {"ab", true, false},                  // too short to pay for the FF FE header
        {"abc", true, true},                  // the shortest that does
        {"Preis \xE2\x82\xAC", true, false},  // the euro sign is beyond U+00FF
        {"Arial 10", false, false},
        {"\xF0\x9F\x98\x80 smile", true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> stored = EncodeText(c.text, c.compress);
        EXPECT_EQ(stored.size() >= 2 && stored[0] == 0xFF && stored[1] == 0xFE, c.expect_compressed);
        EXPECT_EQ(DecodeText(stored), c.text);
    }
    EXPECT_EQ(EncodeText("Arial", true), Bytes({0xFF, 0xFE, 'A', 'r', 'i', 'a', 'l'}));
    // Longer texts stay plain, as Access stores them.
    EXPECT_EQ(EncodeText(std::string(kMaxCompressedCharacters, 'x'), true).size(),
              kMaxCompressedCharacters + 2);
    EXPECT_EQ(EncodeText(std::string(kMaxCompressedCharacters + 1, 'x'), true).size(),
              2 * (kMaxCompressedCharacters + 1));
    // The character beyond U+FFFF counts as two units, the other two as one each.
    EXPECT_EQ(Utf16Length("\xF0\x9F\x98\x80"
                          "a\xC3\xA4"),
              4u);
    EXPECT_EQ(Utf8ToUtf16Le("\xFF"), Bytes({0xFD, 0xFF}));  // invalid UTF-8 becomes U+FFFD
}

}  // namespace
}  // namespace jet::rows
