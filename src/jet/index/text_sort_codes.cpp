#include "jet/index/text_sort_codes.h"

#include <array>
#include <cstddef>

namespace jet::index {
namespace {

using Kind = TextSortCode::Kind;

constexpr TextSortCode Simple(uint8_t a) { return {Kind::kSimple, 1, {a, 0}, 0}; }
constexpr TextSortCode Simple(uint8_t a, uint8_t b) { return {Kind::kSimple, 2, {a, b}, 0}; }
constexpr TextSortCode Accented(uint8_t a, uint8_t accent) { return {Kind::kInternational, 1, {a, 0}, accent}; }
constexpr TextSortCode Accented2(uint8_t a, uint8_t b, uint8_t accent) {
    return {Kind::kInternational, 2, {a, b}, accent};
}
constexpr TextSortCode Unprintable(uint8_t code) { return {Kind::kUnprintable, 0, {0, 0}, code}; }

// Primary weights of the letters A..Z; small and capital letters share them.
constexpr std::array<uint8_t, 26> kLetterWeight = {
    0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x5C, 0x5E, 0x60,
    0x62, 0x64, 0x66, 0x68, 0x69, 0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78,
};
constexpr uint8_t Letter(char c) { return kLetterWeight[static_cast<std::size_t>(c - 'A')]; }

// Accent bytes of the trailing section.
constexpr uint8_t kAcute = 0x0E, kGrave = 0x0F, kDotAbove = 0x10, kMiddleDot = 0x11, kCircumflex = 0x12,
                  kDiaeresis = 0x13, kCaron = 0x14, kBreve = 0x15, kMacron = 0x17, kTilde = 0x19,
                  kRing = 0x1A, kOgonek = 0x1B, kCedilla = 0x1C, kDoubleAcute = 0x1D, kStroke = 0x1E,
                  kLStroke = 0x1F, kOSlash = 0x21, kOrdinal = 0x03;

// Printable ASCII other than letters, U+0020..U+0040, U+005B..U+0060, U+007B..U+007E.
struct Fixed { uint16_t code_unit; TextSortCode code; };
constexpr Fixed kPunctuation[] = {
    {0x20, Simple(0x07)}, {0x21, Simple(0x09)}, {0x22, Simple(0x0A)}, {0x23, Simple(0x0C)},
    {0x24, Simple(0x0E)}, {0x25, Simple(0x10)}, {0x26, Simple(0x12)}, {0x27, Unprintable(0x80)},
    {0x28, Simple(0x14)}, {0x29, Simple(0x16)}, {0x2A, Simple(0x18)}, {0x2B, Simple(0x2C)},
    {0x2C, Simple(0x1A)}, {0x2D, Unprintable(0x82)}, {0x2E, Simple(0x1C)}, {0x2F, Simple(0x1E)},
    {0x3A, Simple(0x20)}, {0x3B, Simple(0x22)}, {0x3C, Simple(0x2E)}, {0x3D, Simple(0x30)},
    {0x3E, Simple(0x32)}, {0x3F, Simple(0x24)}, {0x40, Simple(0x26)},
    {0x5B, Simple(0x27)}, {0x5C, Simple(0x29)}, {0x5D, Simple(0x2A)}, {0x5E, Simple(0x2B, 0x02)},
    {0x5F, Simple(0x2B, 0x03)}, {0x60, Simple(0x2B, 0x07)},
    {0x7B, Simple(0x2B, 0x09)}, {0x7C, Simple(0x2B, 0x0B)}, {0x7D, Simple(0x2B, 0x0D)},
    {0x7E, Simple(0x2B, 0x0F)},
};

// Latin-1 signs and the letters that sort as letter pairs, U+00A0..U+00FF.
constexpr Fixed kLatin1Signs[] = {
    {0xA0, Simple(0x08, 0x02)}, {0xA1, Simple(0x2B, 0x10)}, {0xA2, Simple(0x34, 0xA6)},
    {0xA3, Simple(0x34, 0xA7)}, {0xA4, Simple(0x34, 0xA8)}, {0xA5, Simple(0x34, 0xA9)},
    {0xA6, Simple(0x2B, 0x11)}, {0xA7, Simple(0x34, 0xAA)}, {0xA8, Simple(0x2B, 0x12)},
    {0xA9, Simple(0x34, 0xAB)}, {0xAA, Accented(Letter('A'), kOrdinal)}, {0xAB, Simple(0x33, 0x05)},
    {0xAC, Simple(0x34, 0xAC)}, {0xAD, Unprintable(0x83)}, {0xAE, Simple(0x34, 0xAD)},
    {0xAF, Simple(0x2B, 0x13)}, {0xB0, Simple(0x34, 0xAE)}, {0xB1, Simple(0x33, 0x04)},
    {0xB2, Simple(0x3A)}, {0xB3, Simple(0x3C)}, {0xB4, Simple(0x2B, 0x14)}, {0xB5, Simple(0x34, 0xAF)},
    {0xB6, Simple(0x34, 0xB0)}, {0xB7, Simple(0x34, 0xB1)}, {0xB8, Simple(0x2B, 0x15)},
    {0xB9, Simple(0x38)}, {0xBA, Accented(Letter('O'), kOrdinal)}, {0xBB, Simple(0x33, 0x07)},
    {0xBC, Simple(0x37, 0x12)}, {0xBD, Simple(0x37, 0x16)}, {0xBE, Simple(0x37, 0x1A)},
    {0xBF, Simple(0x2B, 0x16)},
    {0xC6, Simple(Letter('A'), Letter('E'))}, {0xE6, Simple(Letter('A'), Letter('E'))},  // Ææ = "ae"
    {0xD7, Simple(0x33, 0x09)}, {0xF7, Simple(0x33, 0x0A)},                            // × ÷
    {0xDE, Simple(Letter('T'), Letter('H'))}, {0xFE, Simple(Letter('T'), Letter('H'))},  // Þþ = "th"
    {0xDF, Simple(Letter('S'), Letter('S'))},                                          // ß = "ss"
    {0xD0, Accented(Letter('D'), 0x68)}, {0xF0, Accented(Letter('D'), 0x68)},          // Ðð
    {0xFF, Accented(Letter('Y'), kDiaeresis)},                                         // ÿ
};

// Accented letters: capital, small (0 when the letter has no pair), base letter, accent.
struct AccentedLetter { uint16_t capital, small; char base; uint8_t accent; };
constexpr AccentedLetter kAccentedLetters[] = {
    // Latin-1
    {0xC0, 0xE0, 'A', kGrave}, {0xC1, 0xE1, 'A', kAcute}, {0xC2, 0xE2, 'A', kCircumflex},
    {0xC3, 0xE3, 'A', kTilde}, {0xC4, 0xE4, 'A', kDiaeresis}, {0xC5, 0xE5, 'A', kRing},
    {0xC7, 0xE7, 'C', kCedilla}, {0xC8, 0xE8, 'E', kGrave}, {0xC9, 0xE9, 'E', kAcute},
    {0xCA, 0xEA, 'E', kCircumflex}, {0xCB, 0xEB, 'E', kDiaeresis}, {0xCC, 0xEC, 'I', kGrave},
    {0xCD, 0xED, 'I', kAcute}, {0xCE, 0xEE, 'I', kCircumflex}, {0xCF, 0xEF, 'I', kDiaeresis},
    {0xD1, 0xF1, 'N', kTilde}, {0xD2, 0xF2, 'O', kGrave}, {0xD3, 0xF3, 'O', kAcute},
    {0xD4, 0xF4, 'O', kCircumflex}, {0xD5, 0xF5, 'O', kTilde}, {0xD6, 0xF6, 'O', kDiaeresis},
    {0xD8, 0xF8, 'O', kOSlash}, {0xD9, 0xF9, 'U', kGrave}, {0xDA, 0xFA, 'U', kAcute},
    {0xDB, 0xFB, 'U', kCircumflex}, {0xDC, 0xFC, 'U', kDiaeresis}, {0xDD, 0xFD, 'Y', kAcute},
    // Latin Extended-A
    {0x100, 0x101, 'A', kMacron}, {0x102, 0x103, 'A', kBreve}, {0x104, 0x105, 'A', kOgonek},
    {0x106, 0x107, 'C', kAcute}, {0x108, 0x109, 'C', kCircumflex}, {0x10A, 0x10B, 'C', kDotAbove},
    {0x10C, 0x10D, 'C', kCaron}, {0x10E, 0x10F, 'D', kCaron}, {0x110, 0x111, 'D', kStroke},
    {0x112, 0x113, 'E', kMacron}, {0x114, 0x115, 'E', kBreve}, {0x116, 0x117, 'E', kDotAbove},
    {0x118, 0x119, 'E', kOgonek}, {0x11A, 0x11B, 'E', kCaron}, {0x11C, 0x11D, 'G', kCircumflex},
    {0x11E, 0x11F, 'G', kBreve}, {0x120, 0x121, 'G', kDotAbove}, {0x122, 0x123, 'G', kCedilla},
    {0x124, 0x125, 'H', kCircumflex}, {0x126, 0x127, 'H', kStroke}, {0x128, 0x129, 'I', kTilde},
    {0x12A, 0x12B, 'I', kMacron}, {0x12C, 0x12D, 'I', kBreve}, {0x12E, 0x12F, 'I', kOgonek},
    {0x130, 0, 'I', kDotAbove}, {0x131, 0, 'I', kOrdinal}, {0x134, 0x135, 'J', kCircumflex},
    {0x136, 0x137, 'K', kCedilla}, {0x138, 0, 'K', kOrdinal}, {0x139, 0x13A, 'L', kAcute},
    {0x13B, 0x13C, 'L', kCedilla}, {0x13D, 0x13E, 'L', kCaron}, {0x13F, 0x140, 'L', kMiddleDot},
    {0x141, 0x142, 'L', kLStroke}, {0x143, 0x144, 'N', kAcute}, {0x145, 0x146, 'N', kCedilla},
    {0x147, 0x148, 'N', kCaron}, {0x149, 0, 'N', 0x48}, {0x14C, 0x14D, 'O', kMacron},
    {0x14E, 0x14F, 'O', kBreve}, {0x150, 0x151, 'O', kDoubleAcute}, {0x154, 0x155, 'R', kAcute},
    {0x156, 0x157, 'R', kCedilla}, {0x158, 0x159, 'R', kCaron}, {0x15A, 0x15B, 'S', kAcute},
    {0x15C, 0x15D, 'S', kCircumflex}, {0x15E, 0x15F, 'S', kCedilla}, {0x160, 0x161, 'S', kCaron},
    {0x162, 0x163, 'T', kCedilla}, {0x164, 0x165, 'T', kCaron}, {0x168, 0x169, 'U', kTilde},
    {0x16A, 0x16B, 'U', kMacron}, {0x16C, 0x16D, 'U', kBreve}, {0x16E, 0x16F, 'U', kRing},
    {0x170, 0x171, 'U', kDoubleAcute}, {0x172, 0x173, 'U', kOgonek}, {0x174, 0x175, 'W', kCircumflex},
    {0x176, 0x177, 'Y', kCircumflex}, {0x178, 0, 'Y', kDiaeresis}, {0x179, 0x17A, 'Z', kAcute},
    {0x17B, 0x17C, 'Z', kDotAbove}, {0x17D, 0x17E, 'Z', kCaron},
};

// Latin Extended-A letters without a plain base letter, and the rest of code page 1252.
constexpr Fixed kOthers[] = {
    {0x132, Simple(Letter('I'), Letter('J'))}, {0x133, Simple(Letter('I'), Letter('J'))},  // Ĳĳ
    {0x14A, Simple(0x63, 0x05)}, {0x14B, Simple(0x63, 0x05)},                              // Ŋŋ
    {0x152, Simple(Letter('O'), Letter('E'))}, {0x153, Simple(Letter('O'), Letter('E'))},  // Œœ
    {0x166, Accented2(0x6E, 0x06, kStroke)}, {0x167, Accented2(0x6E, 0x06, kStroke)},      // Ŧŧ
    {0x17F, Simple(0x6C, 0x06)},                                                           // ſ
    {0x192, Accented(Letter('F'), 0x7B)},                                                  // ƒ
    {0x2C6, Accented2(0x2B, 0x02, kOrdinal)}, {0x2DC, Simple(0x2B, 0x1C)},                 // ˆ ˜
    {0x2013, Unprintable(0x89)}, {0x2014, Unprintable(0x8B)},                              // – —
    {0x2018, Simple(0x2B, 0x37)}, {0x2019, Simple(0x2B, 0x38)}, {0x201A, Simple(0x2B, 0x39)},
    {0x201C, Simple(0x2B, 0x3B)}, {0x201D, Simple(0x2B, 0x3C)}, {0x201E, Simple(0x2B, 0x3D)},
    {0x2020, Simple(0x34, 0xB3)}, {0x2021, Simple(0x34, 0xB4)}, {0x2022, Simple(0x34, 0xB5)},
    {0x2026, Simple(0x34, 0xB9)}, {0x2030, Simple(0x34, 0xBA)}, {0x2039, Simple(0x2B, 0x46)},
    {0x203A, Simple(0x2B, 0x47)}, {0x20AC, Simple(0x35, 0xA1)}, {0x2122, Simple(0x6E, 0x04)},
};

constexpr uint16_t kTableSize = 0x180;

struct CodeTable {
    std::array<TextSortCode, kTableSize> codes{};
    CodeTable() {
        codes[0] = {Kind::kIgnored, 0, {0, 0}, 0};
        for (uint16_t c = 0x01; c <= 0x08; ++c) codes[c] = Unprintable(static_cast<uint8_t>(c + 2));
        for (uint16_t c = 0x09; c <= 0x0D; ++c) codes[c] = Simple(0x08, static_cast<uint8_t>(c - 6));  // TAB..CR
        for (uint16_t c = 0x0E; c <= 0x1F; ++c) codes[c] = Unprintable(static_cast<uint8_t>(c - 3));
        for (uint16_t c = 0x7F; c <= 0x9F; ++c) codes[c] = Unprintable(static_cast<uint8_t>(c - 0x62));
        for (uint16_t d = 0; d <= 9; ++d) codes['0' + d] = Simple(static_cast<uint8_t>(0x36 + 2 * d));
        for (char c = 'A'; c <= 'Z'; ++c) {
            codes[static_cast<std::size_t>(c)] = Simple(Letter(c));
            codes[static_cast<std::size_t>(c - 'A' + 'a')] = Simple(Letter(c));
        }
        for (const Fixed& f : kPunctuation) codes[f.code_unit] = f.code;
        for (const Fixed& f : kLatin1Signs) codes[f.code_unit] = f.code;
        for (const AccentedLetter& l : kAccentedLetters) {
            codes[l.capital] = Accented(Letter(l.base), l.accent);
            if (l.small != 0) codes[l.small] = codes[l.capital];
        }
        for (const Fixed& f : kOthers) {
            if (f.code_unit < kTableSize) codes[f.code_unit] = f.code;
        }
    }
};

const CodeTable& Table() {
    static const CodeTable table;
    return table;
}

}  // namespace

TextSortCode LookUpTextSortCode(uint16_t code_unit) {
    if (code_unit < kTableSize) return Table().codes[code_unit];
    for (const Fixed& f : kOthers) {
        if (f.code_unit == code_unit) return f.code;
    }
    return {};
}

}  // namespace jet::index
