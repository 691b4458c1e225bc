// platform/ui/win32/wide_text_win32.cpp
#include "platform/ui/win32/wide_text.h"

#include "jet/native_path.h"

namespace platform::ui::win32 {

std::wstring Wide(const std::string& utf8) { return jet::Widen(utf8); }

std::string Utf8(const std::wstring& wide) { return jet::Narrow(wide); }

}  // namespace platform::ui::win32
