#include "jet/storage/utf16.h"

namespace jet::storage {

void AppendUtf8(uint32_t cp, std::string* out) {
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

// Decodes UTF-16 code units one at a time, pairing surrogates.
void Utf16Sink::Unit(uint16_t u) {
    // 0 can mean "nothing pending" because a stored high surrogate is at least 0xD800.
    if (pending_high_ != 0) {
        if (u >= 0xDC00 && u <= 0xDFFF) {
            // Each half carries ten bits: 0xD83D then 0xDE00 is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            AppendUtf8(0x10000 + ((static_cast<uint32_t>(pending_high_) - 0xD800) << 10) + (u - 0xDC00u),
                       out_);
            pending_high_ = 0;
            return;
        }
        // The unit after an unpaired high surrogate is not lost: it goes on below as a fresh unit,
        // and may itself be a high surrogate that starts waiting.
        AppendUtf8(0xFFFD, out_);
        pending_high_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
        pending_high_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
        AppendUtf8(0xFFFD, out_);
    } else if (u < 0x80) {
        out_->push_back(static_cast<char>(u));
    } else {
        AppendUtf8(u, out_);
    }
}

void Utf16Sink::Flush() {
    if (pending_high_ != 0) AppendUtf8(0xFFFD, out_);
    pending_high_ = 0;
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
    if (i < n) AppendUtf8(0xFFFD, out);
}

// Next code point of UTF-8 text at `i`; U+FFFD for a bad sequence (one byte consumed).
uint32_t NextCodePoint(const std::string& s, size_t* i) {
    // REQUIRES: *i < s.size(). The callers here check it in their loops.
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(*i);
    if (c < 0x80) {
        ++*i;
        return c;
    }
    // 0xC0 and 0xC1 could only spell values below 0x80, and 0xF5 upwards would pass U+10FFFF, so
    // they get -1, as does a stray continuation byte.
    int extra = (c >= 0xC2 && c < 0xE0) ? 1 : (c >= 0xE0 && c < 0xF0) ? 2 : (c >= 0xF0 && c < 0xF5) ? 3 : -1;
    if (extra < 0 || *i + static_cast<size_t>(extra) >= s.size()) {
        ++*i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead: mask 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t cc = b(*i + static_cast<size_t>(k));
        // Only the lead is consumed, so the byte that broke the sequence is decoded next on its
        // own: E2 41 gives U+FFFD, then 'A'.
        if ((cc & 0xC0) != 0x80) {
            ++*i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses values spelled in too many bytes (E0 80 80 gives 0, under 0x800) and encoded
    // surrogates (ED A0 80 gives 0xD800). The continuation bytes left behind then become U+FFFD
    // one by one.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*i;
        return 0xFFFD;
    }
    *i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::optional<size_t> FirstBadUtf8Byte(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<uint8_t>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t at = i;
        // A bad sequence reads as U+FFFD one byte long; the character U+FFFD itself takes three.
        if (NextCodePoint(s, &i) == 0xFFFD && i - at == 1) return at;
    }
    return std::nullopt;
}

std::string Utf16LeToUtf8(std::span<const uint8_t> utf16) {
    std::string out;
    out.reserve(utf16.size() / 2);
    AppendUtf16Le(utf16.data(), utf16.size(), &out);
    return out;
}

void AppendUtf16LeOf(const std::string& utf8, std::vector<uint8_t>* out) {
    // Every UTF-8 byte yields at most two bytes here (four-byte sequences give a surrogate pair):
    // the room is made once and the units written into it.
    const size_t at = out->size();
    out->resize(at + utf8.size() * 2);
    // Taken after the resize, which may move the buffer.
    uint8_t* p = out->data() + at;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = byte;
        if (byte < 0x80)
            ++i;
        else
            cp = NextCodePoint(utf8, &i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: its top ten bits, 0x3D, make 0xD83D and its low ten, 0x200,
            // make 0xDE00.
            cp -= 0x10000;
            const uint16_t hi = static_cast<uint16_t>(0xD800 + (cp >> 10));
            const uint16_t lo = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
            *p++ = static_cast<uint8_t>(hi);
            *p++ = static_cast<uint8_t>(hi >> 8);
            *p++ = static_cast<uint8_t>(lo);
            *p++ = static_cast<uint8_t>(lo >> 8);
        } else {
            *p++ = static_cast<uint8_t>(cp);
            *p++ = static_cast<uint8_t>(cp >> 8);
        }
    }
    // Cuts off the room not used: a two-byte letter was given four bytes and filled two.
    out->resize(static_cast<size_t>(p - out->data()));
}

std::vector<uint8_t> Utf8ToUtf16Le(const std::string& utf8) {
    std::vector<uint8_t> out;
    AppendUtf16LeOf(utf8, &out);
    return out;
}

size_t Utf16Length(const std::string& utf8) {
    size_t units = 0, i = 0;
    while (i < utf8.size()) units += NextCodePoint(utf8, &i) >= 0x10000 ? 2 : 1;
    return units;
}

}  // namespace jet::storage
