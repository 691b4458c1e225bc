#include "jet/unicode.h"

#include <cassert>

namespace jet::unicode {

int32_t NextUtf8(std::string_view s, size_t* i) {
    assert(*i < s.size());
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t lead = byte((*i)++);
    if (lead < 0x80) return lead;
    int trail;
    int32_t cp;
    // The range of the first trail byte: narrower after E0, ED, F0 and F4, so that overlong forms,
    // surrogates and code points past U+10FFFF end at their lead byte.
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kIllFormed;  // a continuation byte, C0, C1 or F5..FF
    }
    for (int k = 0; k < trail; ++k) {
        if (*i >= s.size()) return kIllFormed;
        const uint8_t b = byte(*i);
        if (b < low || b > high) return kIllFormed;
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++*i;
    }
    return cp;
}

char32_t NextCodePoint(std::string_view s, size_t* i) {
    const int32_t cp = NextUtf8(s, i);
    return cp == kIllFormed ? kReplacement : static_cast<char32_t>(cp);
}

std::optional<size_t> FirstBadUtf8Byte(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<uint8_t>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t at = i;
        if (NextUtf8(s, &i) == kIllFormed) return at;
    }
    return std::nullopt;
}

void AppendUtf8(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(char32_t cp, std::u16string* out) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out->push_back(static_cast<char16_t>(cp));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) AppendUtf16(NextCodePoint(utf8, &i), &out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    Utf16Sink sink(&out);
    for (char16_t u : utf16) sink.Unit(u);
    sink.Flush();
    return out;
}

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0, i = 0;
    while (i < utf8.size()) units += NextCodePoint(utf8, &i) >= 0x10000 ? 2 : 1;
    return units;
}

void Utf16Sink::Unit(uint16_t u) {
    if (pending_high_ != 0) {
        if (u >= 0xDC00 && u <= 0xDFFF) {
            AppendUtf8(0x10000 + ((static_cast<char32_t>(pending_high_) - 0xD800) << 10) + (u - 0xDC00u),
                       out_);
            pending_high_ = 0;
            return;
        }
        AppendUtf8(kReplacement, out_);
        pending_high_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
        pending_high_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
        AppendUtf8(kReplacement, out_);
    } else if (u < 0x80) {
        out_->push_back(static_cast<char>(u));
    } else {
        AppendUtf8(u, out_);
    }
}

void Utf16Sink::Flush() {
    if (pending_high_ != 0) AppendUtf8(kReplacement, out_);
    pending_high_ = 0;
}

std::string Utf16LeToUtf8(std::span<const uint8_t> utf16) {
    std::string out;
    out.reserve(utf16.size() / 2);
    AppendUtf16Le(utf16.data(), utf16.size(), &out);
    return out;
}

void AppendUtf16Le(const uint8_t* p, size_t n, std::string* out) {
    Utf16Sink sink(out);
    size_t i = 0;
    while (i + 1 < n) {
        // A run of ASCII units (most stored texts are one) is written a byte each into room made
        // once; anything else goes through the sink, which pairs surrogates.
        size_t end = i;
        while (end + 1 < n && p[end + 1] == 0 && p[end] < 0x80) end += 2;
        if (end == i) {
            sink.Unit(static_cast<uint16_t>(p[i] | (p[i + 1] << 8)));
            i += 2;
            continue;
        }
        sink.Flush();  // a high surrogate before the run stands alone
        const size_t at = out->size();
        out->resize(at + (end - i) / 2);
        char* w = out->data() + at;
        for (; i < end; i += 2) *w++ = static_cast<char>(p[i]);
    }
    sink.Flush();
    if (i < n) AppendUtf8(kReplacement, out);  // half a code unit
}

std::vector<uint8_t> Utf8ToUtf16Le(std::string_view utf8) {
    std::vector<uint8_t> out;
    AppendUtf16LeOf(utf8, &out);
    return out;
}

void AppendUtf16LeOf(std::string_view utf8, std::vector<uint8_t>* out) {
    // No UTF-8 byte yields more than two bytes here (four-byte sequences give a surrogate pair, an
    // ill-formed part of one byte or more one U+FFFD): the room is made once and the units written
    // into it.
    const size_t at = out->size();
    out->resize(at + utf8.size() * 2);
    uint8_t* p = out->data() + at;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        char32_t cp = byte;
        if (byte < 0x80)
            ++i;
        else
            cp = NextCodePoint(utf8, &i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            const auto hi = static_cast<uint16_t>(0xD800 + (cp >> 10));
            const auto lo = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
            *p++ = static_cast<uint8_t>(hi);
            *p++ = static_cast<uint8_t>(hi >> 8);
            *p++ = static_cast<uint8_t>(lo);
            *p++ = static_cast<uint8_t>(lo >> 8);
        } else {
            *p++ = static_cast<uint8_t>(cp);
            *p++ = static_cast<uint8_t>(cp >> 8);
        }
    }
    out->resize(static_cast<size_t>(p - out->data()));
}

}  // namespace jet::unicode
