// jet/native_path.h
// Windows only: UTF-8 text to what the wide Win32 API takes, and back, for the engine's file system
// and the host layers' (one conversion for paths, registry names and system messages alike).
#pragma once

#include <string>
#include <string_view>

namespace jet {

// The wide form of `utf8`; a path of MAX_PATH or more is made full and given the "\\?\" (or
// "\\?\UNC\") prefix, so long paths work whatever the system's long-path setting.
std::wstring NativePath(const std::string& utf8);
// UTF-8 to UTF-16 and back, ill-formed parts becoming U+FFFD (jet/unicode.h).
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace jet
