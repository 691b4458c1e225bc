#include "jet/query/text_collation.h"

#include <cstdint>
#include <cstring>

namespace jet::query {
namespace {

// Decodes one code point at `i`; a byte that does not start a valid sequence stands for itself
// (as if it were Latin-1) so that no input is ever dropped.
char32_t Decode(std::string_view s, size_t& i) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 1 || len == 0 || i + len > s.size()) {
        ++i;
        return b0;
    }
    char32_t cp = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Simple (one-to-one) case folding for the scripts project texts use.
char32_t FoldChar(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c < 0x100) return c;
    if (c <= 0x17F) {
        if (c == 0x130) return 'i';
        if (c == 0x178) return 0xFF;
        if (c == 0x17F) return 's';
        const bool upper_even = (c < 0x138) || (c >= 0x14A && c < 0x178);
        const bool upper_odd = (c >= 0x139 && c < 0x149) || (c >= 0x179 && c < 0x17F);
        if (upper_even && c % 2 == 0) return c + 1;
        if (upper_odd && c % 2 == 1) return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c == 0x3C2) return 0x3C3;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

// Sort weights of one character in the General order: primary bytes (blind to case and accent),
// an accent byte (0 when none) and, for characters that only count at the last level (apostrophe,
// hyphen), an "unprintable" code instead of primary bytes.
struct Weight {
    uint8_t primary[3] = {0, 0, 0};
    uint8_t primary_len = 0;
    uint8_t extra = 0;
    uint8_t unprintable = 0;
};

// Primary codes of the letters A..Z.
constexpr uint8_t kLetter[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59,
                                 0x5B, 0x5C, 0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x69,
                                 0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};

Weight Primary(uint8_t a, uint8_t b = 0, uint8_t extra = 0) {
    Weight w;
    w.primary[0] = a;
    w.primary_len = 1;
    if (b != 0) w.primary[w.primary_len++] = b;
    w.extra = extra;
    return w;
}

Weight Letter(char base, uint8_t extra = 0) { return Primary(kLetter[base - 'a'], 0, extra); }

Weight AsciiWeight(char32_t c) {
    if (c >= 'a' && c <= 'z') return Letter(static_cast<char>(c));
    if (c >= 'A' && c <= 'Z') return Letter(static_cast<char>(c - 'A' + 'a'));
    if (c >= '0' && c <= '9') return Primary(static_cast<uint8_t>(0x36 + 2 * (c - '0')));
    switch (c) {
        case ' ':
            return Primary(0x07);
        case '!':
            return Primary(0x09);
        case '"':
            return Primary(0x0A);
        case '#':
            return Primary(0x0C);
        case '$':
            return Primary(0x0E);
        case '%':
            return Primary(0x10);
        case '&':
            return Primary(0x12);
        case '(':
            return Primary(0x14);
        case ')':
            return Primary(0x16);
        case '*':
            return Primary(0x18);
        case ',':
            return Primary(0x1A);
        case '.':
            return Primary(0x1C);
        case '/':
            return Primary(0x1E);
        case ':':
            return Primary(0x20);
        case ';':
            return Primary(0x22);
        case '?':
            return Primary(0x24);
        case '@':
            return Primary(0x26);
        case '[':
            return Primary(0x27);
        case '\\':
            return Primary(0x29);
        case ']':
            return Primary(0x2A);
        case '^':
            return Primary(0x2B, 0x02);
        case '_':
            return Primary(0x2B, 0x03);
        case '`':
            return Primary(0x2B, 0x07);
        case '{':
            return Primary(0x2B, 0x09);
        case '|':
            return Primary(0x2B, 0x0B);
        case '}':
            return Primary(0x2B, 0x0D);
        case '~':
            return Primary(0x2B, 0x0F);
        case '+':
            return Primary(0x2C);
        case '<':
            return Primary(0x2E);
        case '=':
            return Primary(0x30);
        case '>':
            return Primary(0x32);
        case '\t':
            return Primary(0x08, 0x03);
        case '\n':
            return Primary(0x08, 0x04);
        case '\r':
            return Primary(0x08, 0x07);
        case '\'': {
            Weight w;
            w.unprintable = 0x80;
            return w;
        }
        case '-': {
            Weight w;
            w.unprintable = 0x82;
            return w;
        }
        default:
            break;
    }
    return Primary(0x08, static_cast<uint8_t>(0x08 + c));  // other control characters
}

// Base letters of U+00C0..U+00FF ('*' marks the characters handled apart) and their accent bytes.
constexpr char kLatin1Base[] = "aaaaaa*ceeeeiiii*nooooo*ouuuuy**aaaaaa*ceeeeiiii*nooooo*ouuuuy*y";
constexpr uint8_t kLatin1Accent[32] = {0x0F, 0x0E, 0x12, 0x19, 0x13, 0x1A, 0,    0x1C, 0x0F, 0x0E, 0x12,
                                       0x13, 0x0F, 0x0E, 0x12, 0x13, 0,    0x19, 0x0F, 0x0E, 0x12, 0x19,
                                       0x13, 0,    0x21, 0x0F, 0x0E, 0x12, 0x13, 0x0E, 0,    0};
// Base letters of Latin Extended-A, U+0100..U+017F ('*' for Œ œ, which count as "oe").
constexpr char kLatinExtABase[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooo**rrrrrrssss"
    "sssstttttt"
    "uuuuuuuuuuuuwwyyyzzzzzzs";

Weight Latin1Weight(char32_t c) {
    switch (c) {
        case 0xA0:
            return Primary(0x07);  // no-break space sorts as a space
        case 0xAD: {
            Weight w;
            w.unprintable = 0x83;
            return w;
        }  // soft hyphen
        case 0xAA:
            return Letter('a', 0x30);
        case 0xBA:
            return Letter('o', 0x30);
        case 0xB9:
            return Primary(0x38, 0, 0x30);
        case 0xB2:
            return Primary(0x3A, 0, 0x30);
        case 0xB3:
            return Primary(0x3C, 0, 0x30);
        case 0xC6:
        case 0xE6:
            return Primary(0x4A, 0x51);  // Æ æ as "ae"
        case 0xD0:
        case 0xF0:
            return Letter('d', 0x68);
        case 0xD7:
            return Primary(0x33, 0x09);
        case 0xF7:
            return Primary(0x33, 0x0A);
        case 0xDE:
        case 0xFE:
            return Primary(0x6D, 0x57);  // Þ þ as "th"
        case 0xDF:
            return Primary(0x6B, 0x6B);  // ß as "ss"
        case 0xFF:
            return Letter('y', 0x13);
        default:
            break;
    }
    if (c >= 0xC0) {
        const char base = kLatin1Base[c - 0xC0];
        if (base != '*') return Letter(base, kLatin1Accent[(c - 0xC0) % 32]);
    }
    // Other Latin-1 signs: among the symbols, before the digits.
    return Primary(0x34, static_cast<uint8_t>(c - 0x80));
}

Weight CharWeight(char32_t c) {
    if (c < 0x80) return AsciiWeight(c);
    if (c < 0x100) return Latin1Weight(c);
    if (c <= 0x17F) {
        const char base = kLatinExtABase[c - 0x100];
        if (base == '*') return Primary(0x64, 0x51);
        if (c == 0x160 || c == 0x161) return Letter('s', 0x14);
        return Letter(base, static_cast<uint8_t>(0x40 + (c - 0x100) % 0x40));
    }
    if (c == 0x178) return Letter('y', 0x13);
    if (c == 0x20AC) return Primary(0x35, 0xA1);
    if (c == 0x2013 || c == 0x2014) {
        Weight w;
        w.unprintable = static_cast<uint8_t>(0x89 + (c - 0x2013));
        return w;
    }
    if (c >= 0x2018 && c <= 0x201E) return Primary(0x2B, static_cast<uint8_t>(0x37 + (c - 0x2018)));
    // Everything else after the Latin letters, by its folded code point; no byte is 0 or 1.
    const char32_t f = FoldChar(c);
    Weight w;
    w.primary[0] = 0xFA;
    w.primary[1] = static_cast<uint8_t>(0x80 | ((f >> 14) & 0x7F));
    w.primary[2] = static_cast<uint8_t>(0x80 | ((f >> 7) & 0x7F));
    w.primary_len = 3;
    w.extra = static_cast<uint8_t>(0x80 | (f & 0x7F));
    return w;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        const char32_t c = Decode(utf8, i);
        const char32_t f = FoldChar(c);
        if (f == c)
            out.append(utf8.substr(start, i - start));  // unchanged, including undecodable bytes
        else
            Encode(f, out);
    }
    return out;
}

// Key layout: primary bytes, 0x01, one accent byte per primary position (0x02 for none; trailing
// 0x02s dropped), 0x01, then (position, code) for each apostrophe or hyphen. No primary byte is
// below 0x02, so a text that is a prefix of another sorts first.
std::string TextSortKey(std::string_view utf8) {
    while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);  // trailing spaces do not count
    std::string primary, extra, unprintable;
    uint16_t position = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const Weight w = CharWeight(Decode(utf8, i));
        if (w.primary_len == 0) {
            if (w.unprintable != 0) {
                unprintable += static_cast<char>(0x80 | (position >> 8));
                unprintable += static_cast<char>(position & 0xFF);
                unprintable += static_cast<char>(w.unprintable);
            }
            continue;
        }
        primary.append(reinterpret_cast<const char*>(w.primary), w.primary_len);
        extra += static_cast<char>(w.extra != 0 ? w.extra : 0x02);
        ++position;
    }
    while (!extra.empty() && extra.back() == '\x02') extra.pop_back();
    std::string key = std::move(primary);
    key += '\x01';
    key += extra;
    key += '\x01';
    key += unprintable;
    return key;
}

int CompareText(std::string_view a, std::string_view b) {
    const std::string ka = TextSortKey(a), kb = TextSortKey(b);
    const int c = ka.compare(kb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace jet::query
