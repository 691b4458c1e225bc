#include "jet/rows/text_codec.h"

#include "jet/storage/utf16.h"

namespace jet::rows {

using storage::AppendUtf8;
using storage::Utf16Sink;

void DecodeTextTo(std::span<const uint8_t> stored, std::string* out) {
    const uint8_t* p = stored.data();
    size_t n = stored.size();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        Utf16Sink sink(out);
        bool compressed = true;
        size_t i = 2;
        while (i < n) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                uint8_t c = p[i++];
                if (c < 0x80) {
                    sink.Flush();
                    out->push_back(static_cast<char>(c));
                } else {
                    sink.Unit(c);
                }
            } else if (i + 1 < n) {
                sink.Unit(static_cast<uint16_t>(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                sink.Flush();
                AppendUtf8(0xFFFD, out);
                ++i;
            }
        }
        return;
    }
    storage::AppendUtf16Le(p, n, out);
}

std::string DecodeText(std::span<const uint8_t> stored) {
    std::string out;
    out.reserve(stored.size());
    DecodeTextTo(stored, &out);
    return out;
}

std::vector<uint8_t> EncodeText(const std::string& utf8, bool compress) {
    std::vector<uint8_t> plain = Utf8ToUtf16Le(utf8);
    if (!compress) return plain;
    size_t chars = plain.size() / 2;
    // Only worth it when the two-byte header is paid back.
    if (chars < 3) return plain;
    std::vector<uint8_t> packed;
    packed.reserve(chars + 2);
    packed.push_back(0xFF);
    packed.push_back(0xFE);
    for (size_t k = 0; k < chars; ++k) {
        uint8_t lo = plain[2 * k], hi = plain[2 * k + 1];
        if (hi != 0 || lo == 0) return plain;
        packed.push_back(lo);
    }
    return packed;
}

}  // namespace jet::rows
