// Case mapping and case-blind order through ICU: root-locale mappings, full case folding, and code
// point order of the folded forms.
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/text/ascii.h"
#include "platform/text/case.h"

namespace platform::text {

namespace {

std::string ToUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

std::string LowerCase(const std::string& utf8) {
    if (!IsValidUtf8(utf8)) return AsciiMap(utf8, false);
    return ToUtf8(icu::UnicodeString::fromUTF8(utf8).toLower(icu::Locale::getRoot()));
}

std::string UpperCase(const std::string& utf8) {
    if (!IsValidUtf8(utf8)) return AsciiMap(utf8, true);
    return ToUtf8(icu::UnicodeString::fromUTF8(utf8).toUpper(icu::Locale::getRoot()));
}

std::string FoldCase(const std::string& utf8) {
    // Keys and names are mostly ASCII; ICU is only needed beyond it.
    if (IsAscii(utf8) || !IsValidUtf8(utf8)) return AsciiMap(utf8, false);
    return ToUtf8(icu::UnicodeString::fromUTF8(utf8).foldCase(U_FOLD_CASE_DEFAULT));
}

int CompareCaseBlind(const std::string& a, const std::string& b) {
    if (!(IsAscii(a) && IsAscii(b)) && IsValidUtf8(a) && IsValidUtf8(b)) {
        // Code point order of the folded forms; UTF-8 byte order is code point order.
        return Sign(FoldCase(a).compare(FoldCase(b)));
    }
    return Sign(AsciiMap(a, false).compare(AsciiMap(b, false)));
}

}  // namespace platform::text
