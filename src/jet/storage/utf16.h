// jet/storage/utf16.h
// UTF-16LE (how Jet 4 stores names and text) to and from the engine's UTF-8. Conversion is total:
// unpaired surrogates, odd trailing bytes and invalid UTF-8 become U+FFFD, so damaged text never
// stops a read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jet::storage {

// UTF-16LE bytes to UTF-8.
std::string Utf16LeToUtf8(std::span<const uint8_t> utf16);
// Appends the UTF-8 form of `n` UTF-16LE bytes at `p` to `out`.
void AppendUtf16Le(const uint8_t* p, size_t n, std::string* out);
// UTF-8 to UTF-16LE bytes.
std::vector<uint8_t> Utf8ToUtf16Le(const std::string& utf8);
// Appends the UTF-16LE bytes of UTF-8 text to `out` (no allocation when `out` has room).
void AppendUtf16LeOf(const std::string& utf8, std::vector<uint8_t>* out);
// Characters (UTF-16 code units) of a UTF-8 text, as Jet counts a Text column's length.
size_t Utf16Length(const std::string& utf8);
// Next code point of UTF-8 text at *i, advancing *i; U+FFFD for a bad sequence (one byte consumed).
uint32_t NextCodePoint(const std::string& s, size_t* i);
// The offset of the first byte of `s` that starts no well-formed UTF-8 sequence (a stray
// continuation byte, a cut or overlong sequence, a surrogate, a code point past U+10FFFF), or
// nullopt when all of `s` is UTF-8.
std::optional<size_t> FirstBadUtf8Byte(const std::string& s);
// Appends code point `cp` as UTF-8.
void AppendUtf8(uint32_t cp, std::string* out);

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

}  // namespace jet::storage
