// platform/text/unicode.h
// UTF-8 and UTF-16 without a library: what the platform layers need to pass text to the wide
// Windows API, to read UTF-16 files and to tell well-formed UTF-8 from ANSI bytes. Ill-formed input
// is handled the way ICU and Windows do (each maximal ill-formed part counts once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::text {

// The code point at byte `i` of `s`, advancing `i` past it; -1 for an ill-formed sequence, with `i`
// past its longest well-formed beginning (always at least one byte). REQUIRES: i < s.size().
int32_t NextUtf8(std::string_view s, size_t& i);
// Appends `cp` (a Unicode scalar value) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed part.
std::u16string Utf8ToUtf16(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace platform::text
