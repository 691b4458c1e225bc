#include <windows.h>

#include "jet/native_path.h"
#include "jet/unicode.h"

namespace jet {

std::wstring Widen(std::string_view utf8) {
    const std::u16string units = unicode::Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(std::wstring_view wide) {
    return unicode::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::wstring NativePath(const std::string& utf8) {
    std::wstring wide = Widen(utf8);
    // Long paths take the "\\?\" form, which needs a full path with backslashes only (it turns off
    // the parsing that would do that); the API resolves anything shorter itself.
    if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    full.resize(n);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace jet
