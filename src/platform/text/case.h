// platform/text/case.h
// Letter case for UTF-8 text the way the platform's text comparison treats it: German letters and the
// rest of Unicode fold with their case partners (Ä/ä, Ö/ö, Ü/ü, ß/SS under folding). Text that is not
// valid UTF-8 (a file name in the ANSI code page, say) is never folded beyond ASCII, so two different
// byte strings cannot become equal through replacement characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Lower-case (LCase) and upper-case (UCase) forms, locale-independent.
std::string LowerCase(const std::string& utf8);
std::string UpperCase(const std::string& utf8);
// LowerCase(utf8) into `out`, its storage reused. Text of ASCII and Latin-1 letters only, the bulk of
// names and keys, is lowered here without a round trip through the host's mapping.
void LowerCaseInto(std::string_view utf8, std::string& out);
// The same for text of ASCII and Latin-1 letters only: false, with `out` unspecified, when the text
// holds anything else (then LowerCase has to map it). Lowering such text maps each character on its
// own, so the lowered parts of a text, split between characters, joined give the lowered whole.
bool LowerLatin1Into(std::string_view utf8, std::string& out);
// The case-folded form used for comparisons and as a key of case-blind maps.
std::string FoldCase(const std::string& utf8);

// Three-way comparison without regard to case: <0, 0, >0. Ties between texts that fold alike are not
// broken, so "Abc" and "abc" compare equal.
int CompareCaseBlind(const std::string& a, const std::string& b);
bool EqualsCaseBlind(std::string_view a, std::string_view b);

// A strict weak order for std::map / std::sort keyed without regard to case.
struct CaseBlindLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareCaseBlind(a, b) < 0; }
};

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(const std::string& bytes);
// The number of characters (code points) of UTF-8 text; a byte of an ill-formed sequence counts as one.
size_t CharCount(const std::string& utf8);

}  // namespace platform::text
