#include "jet/query/text_collation.h"

#include <array>
#include <cstdint>

#include "jet/index/text_sort_codes.h"
#include "jet/unicode.h"

namespace jet::query {
namespace {

// Decodes one code point at `i`; a byte that starts no well-formed sequence stands for itself (as if
// it were Latin-1), one byte at a time, so that no input is ever dropped.
char32_t Decode(std::string_view s, size_t& i) {
    const size_t at = i;
    const int32_t cp = unicode::NextUtf8(s, &i);
    if (cp != unicode::kIllFormed) return static_cast<char32_t>(cp);
    i = at + 1;
    return static_cast<uint8_t>(s[at]);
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

// The codes of the ASCII characters, looked up once: most text is ASCII, and a sort computes
// the key of every row.
const index::TextSortCode* AsciiSortCodes() {
    static const std::array<index::TextSortCode, 0x80> codes = [] {
        std::array<index::TextSortCode, 0x80> table{};
        for (uint16_t c = 0; c < 0x80; ++c) table[c] = index::LookUpTextSortCode(c);
        return table;
    }();
    return codes.data();
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    AppendFoldCase(utf8, out);
    return out;
}

// Folding never makes a character longer in UTF-8 (İ and ſ become one byte, the others keep their
// length), so the folded text fits in the input's length and is written in place.
void AppendFoldCase(std::string_view utf8, std::string& out) {
    const size_t start = out.size();
    out.resize(start + utf8.size());
    char* w = out.data() + start;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            *w++ = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
            ++i;
            continue;
        }
        const size_t from = i;
        const char32_t c = Decode(utf8, i);
        // A byte that starts no valid sequence is kept as it is: folded as Latin-1 it would grow
        // to two bytes and run past the room made for the text.
        const char32_t f = i - from == 1 ? c : FoldChar(c);
        if (f == c) {
            for (size_t k = from; k < i; ++k) *w++ = utf8[k];  // unchanged, including undecodable bytes
        } else {
            std::string folded;
            unicode::AppendUtf8(static_cast<uint32_t>(f), &folded);
            for (char ch : folded) *w++ = ch;
        }
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

// Key layout: primary bytes, 0x01, one accent byte per primary position (0x02 for none; trailing
// 0x02s dropped), 0x01, then (position, code) for each apostrophe or hyphen. No primary byte is
// below 0x02, so a text that is a prefix of another sorts first. The codes are those of the text
// indexes (jet/index/text_sort_codes.h), so a query orders text as an index on the column would;
// characters outside that table sort after it by their folded code point.
void AppendTextSortKey(std::string_view utf8, std::string& key) {
    while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);  // trailing spaces do not count
    // The primary weights go straight into the key; the other two levels wait in buffers that each
    // thread keeps, so that a sort of many texts does not allocate them per text.
    std::string& primary = key;
    thread_local std::string extra, unprintable;
    extra.clear();
    unprintable.clear();
    const index::TextSortCode* ascii = AsciiSortCodes();
    uint16_t position = 0;
    size_t pending_plain = 0;  // accent bytes 0x02 (none) not yet written to `extra`
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        char32_t c = b;
        index::TextSortCode code;
        if (b < 0x80) {
            ++i;
            code = ascii[b];
        } else {
            c = Decode(utf8, i);
            code = c <= 0xFFFF ? index::LookUpTextSortCode(static_cast<uint16_t>(c)) : index::TextSortCode{};
        }
        using Kind = index::TextSortCode::Kind;
        switch (code.kind) {
            case Kind::kIgnored:
            case Kind::kAccentModifier:  // ordering does not weigh combining accents
                continue;
            case Kind::kUnprintable:
                unprintable += static_cast<char>(0x80 | (position >> 8));
                unprintable += static_cast<char>(position & 0xFF);
                unprintable += static_cast<char>(code.extra);
                continue;
            case Kind::kSimple:
            case Kind::kInternational:
                primary.append(reinterpret_cast<const char*>(code.primary), code.primary_size);
                if (code.kind == Kind::kInternational && code.extra != 0x02) {
                    extra.append(pending_plain, '\x02');
                    pending_plain = 0;
                    extra += static_cast<char>(code.extra);
                } else {
                    ++pending_plain;  // written only if an accent follows: trailing ones are dropped
                }
                break;
            case Kind::kUnknown: {
                const char32_t f = FoldChar(c);
                primary += static_cast<char>(0xFA);
                primary += static_cast<char>(0x80 | ((f >> 14) & 0x7F));
                primary += static_cast<char>(0x80 | ((f >> 7) & 0x7F));
                extra.append(pending_plain, '\x02');
                pending_plain = 0;
                extra += static_cast<char>(0x80 | (f & 0x7F));
                break;
            }
        }
        ++position;
    }
    key += '\x01';
    key += extra;
    key += '\x01';
    key += unprintable;
}

std::string TextSortKey(std::string_view utf8) {
    std::string key;
    AppendTextSortKey(utf8, key);
    return key;
}

int CompareText(std::string_view a, std::string_view b) {
    const std::string ka = TextSortKey(a), kb = TextSortKey(b);
    const int c = ka.compare(kb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace jet::query
