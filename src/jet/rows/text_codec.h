// jet/rows/text_codec.h
// Text as Jet 4 stores it: UTF-16LE, or "compressed Unicode" (FF FE, then runs of one byte per
// character for U+0001..U+00FF, a 00 byte switching between one-byte and two-byte runs), and the
// engine's UTF-8. Decoding is total: any byte string gives some text (bad surrogates and odd bytes
// become U+FFFD), so damaged text never stops a scan.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/unicode.h"

namespace jet::rows {

// A stored Text/Memo value: compressed when it starts FF FE, else UTF-16LE.
std::string DecodeText(std::span<const uint8_t> stored);
// Appends the decoding to `out` (no allocation when `out` has room).
void DecodeTextTo(std::span<const uint8_t> stored, std::string* out);
// Plain UTF-16LE conversions (jet/unicode.h), here for the row writer's convenience.
using unicode::Utf16Length;
using unicode::Utf16LeToUtf8;
using unicode::Utf8ToUtf16Le;

// The longest text Access stores compressed.
inline constexpr size_t kMaxCompressedCharacters = 1024;

// The stored form of a text value. With `compress`, uses the compressed form when every character
// is U+0001..U+00FF, the text has 3 to kMaxCompressedCharacters characters (as Access does for
// columns with Unicode compression).
std::vector<uint8_t> EncodeText(const std::string& utf8, bool compress);
// Appends the stored form to `out` (no allocation when `out` has room).
void EncodeTextTo(const std::string& utf8, bool compress, std::vector<uint8_t>* out);

}  // namespace jet::rows
