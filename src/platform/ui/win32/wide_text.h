// platform/ui/win32/wide_text.h
// UTF-8 (the product's strings) to UTF-16 (the window system's) and back.
// The engine's conversion (jet/native_path.h): ill-formed parts become U+FFFD.
#pragma once

#include <string>

namespace platform::ui::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace platform::ui::win32
