#include "jet/rows/text_codec.h"

#include <algorithm>
#include <cstring>

#include "jet/unicode.h"

namespace jet::rows {

using unicode::AppendUtf8;
using unicode::Utf16Sink;

void DecodeTextTo(std::span<const uint8_t> stored, std::string* out) {
    const uint8_t* p = stored.data();
    size_t n = stored.size();
    if (n < 2 || p[0] != 0xFF || p[1] != 0xFE) {
        unicode::AppendUtf16Le(p, n, out);
        return;
    }
    // Compressed: runs of one byte per character (U+0001..U+00FF), each 00 byte switching between
    // such runs and runs of UTF-16LE pairs.
    out->reserve(out->size() + n);
    size_t i = 2;
    while (i < n) {
        // A one-byte run is sized first and written in place: most stored texts are one such run.
        const void* zero = std::memchr(p + i, 0, n - i);
        const size_t end = zero == nullptr ? n : static_cast<size_t>(static_cast<const uint8_t*>(zero) - p);
        size_t high = 0;
        for (size_t k = i; k < end; ++k) high += p[k] >> 7;
        if (high == 0) {
            // Plain ASCII: the stored bytes are the UTF-8.
            out->append(reinterpret_cast<const char*>(p + i), end - i);
            i = end;
        } else {
            const size_t at = out->size();
            out->resize(at + (end - i) + high);
            char* w = out->data() + at;
            for (; i < end; ++i) {
                const uint8_t c = p[i];
                if (c < 0x80) {
                    *w++ = static_cast<char>(c);
                } else {
                    *w++ = static_cast<char>(0xC0 | (c >> 6));
                    *w++ = static_cast<char>(0x80 | (c & 0x3F));
                }
            }
        }
        if (i == n) break;
        ++i;  // to two-byte mode
        Utf16Sink sink(out);
        for (; i + 1 < n && p[i] != 0; i += 2) sink.Unit(static_cast<uint16_t>(p[i] | (p[i + 1] << 8)));
        sink.Flush();
        if (i == n) break;
        if (p[i] != 0) {  // an odd byte at the end
            AppendUtf8(0xFFFD, out);
            break;
        }
        ++i;  // back to one-byte mode
    }
}

std::string DecodeText(std::span<const uint8_t> stored) {
    std::string out;
    out.reserve(stored.size());
    DecodeTextTo(stored, &out);
    return out;
}

void EncodeTextTo(const std::string& utf8, bool compress, std::vector<uint8_t>* out) {
    // Plain ASCII without zero bytes is its own compressed form, one byte per character.
    if (compress && utf8.size() >= 3 && utf8.size() <= kMaxCompressedCharacters &&
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return c > 0; })) {
        const size_t at = out->size();
        out->resize(at + 2 + utf8.size());
        (*out)[at] = 0xFF;
        (*out)[at + 1] = 0xFE;
        std::memcpy(out->data() + at + 2, utf8.data(), utf8.size());
        return;
    }
    if (compress) {
        // Only worth it when the two-byte header is paid back; Access itself leaves texts of more
        // than 1024 characters uncompressed, so we do not hand other readers a form Access never
        // writes. Compressible text has one UTF-16 unit per character, all of them U+0001..U+00FF.
        size_t chars = 0;
        bool one_byte = true;
        for (size_t i = 0; i < utf8.size() && one_byte && chars <= kMaxCompressedCharacters; ++chars) {
            uint32_t cp = unicode::NextCodePoint(utf8, &i);
            one_byte = cp != 0 && cp <= 0xFF;
        }
        if (one_byte && chars >= 3 && chars <= kMaxCompressedCharacters) {
            out->reserve(out->size() + chars + 2);
            out->push_back(0xFF);
            out->push_back(0xFE);
            for (size_t i = 0; i < utf8.size();)
                out->push_back(static_cast<uint8_t>(unicode::NextCodePoint(utf8, &i)));
            return;
        }
    }
    unicode::AppendUtf16LeOf(utf8, out);
}

std::vector<uint8_t> EncodeText(const std::string& utf8, bool compress) {
    std::vector<uint8_t> out;
    EncodeTextTo(utf8, compress, &out);
    return out;
}

}  // namespace jet::rows
