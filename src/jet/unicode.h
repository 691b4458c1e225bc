// jet/unicode.h
// The one UTF-8 / UTF-16 codec of the engine and the host layers: Jet 4 stores text as UTF-16LE, the
// engine and its callers hold it as UTF-8, and the wide Windows API takes UTF-16.
//
// Ill-formed input has two answers:
// - The conversions never fail. Each maximal subpart of an ill-formed UTF-8 sequence (the longest
//   start of a well-formed sequence, or else a single byte) becomes one U+FFFD, as the Unicode
//   Standard recommends and ICU and Windows do; so do each unpaired surrogate of UTF-16 and an odd
//   byte at the end of UTF-16LE. Damaged text never stops a read.
// - FirstBadUtf8Byte is the strict form: it names where a text stops being UTF-8, for the callers
//   that must refuse such text instead of storing U+FFFD in its place.
// Well-formed input converts exactly, both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jet::unicode {

inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr int32_t kIllFormed = -1;

// The code point at byte *i of `s`, advancing *i past it; kIllFormed for an ill-formed sequence,
// with *i past its maximal subpart (always at least one byte). REQUIRES: *i < s.size().
int32_t NextUtf8(std::string_view s, size_t* i);
// NextUtf8 with U+FFFD for an ill-formed sequence.
char32_t NextCodePoint(std::string_view s, size_t* i);
// The offset of the first byte of `s` that starts no well-formed UTF-8 sequence (a stray
// continuation byte, a cut or overlong sequence, a surrogate, a code point past U+10FFFF, a byte
// C0, C1 or F5..FF), or nullopt when all of `s` is UTF-8.
std::optional<size_t> FirstBadUtf8Byte(std::string_view s);
// Appends `cp` (a Unicode scalar value) as UTF-8, or as UTF-16 (a surrogate pair past U+FFFF).
void AppendUtf8(char32_t cp, std::string* out);
void AppendUtf16(char32_t cp, std::u16string* out);

// UTF-8 to UTF-16 code units and back.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The number of UTF-16 code units of a UTF-8 text (Utf8ToUtf16(utf8).size() without making it), as
// Jet counts a Text column's length.
size_t Utf16Length(std::string_view utf8);

// UTF-16LE bytes, as Jet stores text, to UTF-8 and back.
std::string Utf16LeToUtf8(std::span<const uint8_t> utf16);
// Appends the UTF-8 form of `n` UTF-16LE bytes at `p` to `out`.
void AppendUtf16Le(const uint8_t* p, size_t n, std::string* out);
std::vector<uint8_t> Utf8ToUtf16Le(std::string_view utf8);
// Appends the UTF-16LE bytes of UTF-8 text to `out` (no allocation when `out` has room).
void AppendUtf16LeOf(std::string_view utf8, std::vector<uint8_t>* out);

// Feeds UTF-16 code units one at a time, pairing surrogates, into UTF-8 text.
class Utf16Sink {
 public:
    explicit Utf16Sink(std::string* out) : out_(out) {}
    ~Utf16Sink() { Flush(); }
    Utf16Sink(const Utf16Sink&) = delete;
    Utf16Sink& operator=(const Utf16Sink&) = delete;
    void Unit(uint16_t u);
    // Ends a pending high surrogate (as U+FFFD).
    void Flush();

 private:
    std::string* out_;
    uint16_t pending_high_ = 0;
};

}  // namespace jet::unicode
