#include <windows.h>

#include "jet/native_path.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {

// The system's text for `code` in `language_id`, "" where it has none in that language.
std::string Message(DWORD code, DWORD language_id) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, language_id, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0) {
        text = jet::Narrow(std::wstring_view(buffer, n));
    }
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

std::string WindowsErrorText(uint32_t code, ErrorLanguage language) {
    const DWORD wanted = language == ErrorLanguage::kGerman ? MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)
                                                            : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    std::string text = Message(code, wanted);
    if (text.empty()) text = Message(code, 0);  // the user's language, where the system lacks the one asked
    if (text.empty()) {
        return (language == ErrorLanguage::kGerman ? "Systemfehler " : "system error ") +
               std::to_string(code);
    }
    return text;
}

}  // namespace platform
