// Case mapping and case-blind order through the Windows NLS functions, as the product's run time
// compares text there: LCMapStringEx for the mappings (the invariant locale, so the result does not
// depend on the user's settings) and CompareStringEx with the user's locale, ignoring case, kana type
// and width, for the order. Unlike ICU's full folding, Windows maps case letter by letter (ß stays ß
// under LCMAP_UPPERCASE), and its order is the language's, not the code points' (Ä sorts with A).
#include <windows.h>

#include "jet/native_path.h"
#include "platform/text/ascii.h"
#include "platform/text/case.h"

namespace platform::text {

namespace {

std::wstring MapWide(const std::wstring& in, DWORD flags) {
    if (in.empty()) return in;
    int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, in.data(), static_cast<int>(in.size()), nullptr, 0,
                          nullptr, nullptr, 0);
    if (n <= 0) return in;
    std::wstring out(static_cast<size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, flags, in.data(), static_cast<int>(in.size()), out.data(), n,
                  nullptr, nullptr, 0);
    return out;
}

}  // namespace

std::string LowerCase(const std::string& utf8) {
    if (!IsValidUtf8(utf8)) return AsciiMap(utf8, false);
    return jet::Narrow(MapWide(jet::Widen(utf8), LCMAP_LOWERCASE));
}

std::string UpperCase(const std::string& utf8) {
    if (!IsValidUtf8(utf8)) return AsciiMap(utf8, true);
    return jet::Narrow(MapWide(jet::Widen(utf8), LCMAP_UPPERCASE));
}

std::string FoldCase(const std::string& utf8) {
    if (IsAscii(utf8) || !IsValidUtf8(utf8)) return AsciiMap(utf8, false);
    // Up, then down: letters whose lower forms differ but whose upper form is one (ſ and s) meet.
    return jet::Narrow(MapWide(MapWide(jet::Widen(utf8), LCMAP_UPPERCASE), LCMAP_LOWERCASE));
}

int CompareCaseBlind(const std::string& a, const std::string& b) {
    if (!IsValidUtf8(a) || !IsValidUtf8(b)) return Sign(AsciiMap(a, false).compare(AsciiMap(b, false)));
    std::wstring wa = jet::Widen(a), wb = jet::Widen(b);
    int r = CompareStringEx(
        LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH, wa.data(),
        static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()), nullptr, nullptr, 0);
    if (r == 0) return Sign(FoldCase(a).compare(FoldCase(b)));  // the call failed: fall back to code points
    return r - CSTR_EQUAL;
}

}  // namespace platform::text
