// platform/fs/native_path.h
// Windows only: UTF-8 path text to what the wide file API takes, and back.
#pragma once

#include <string>

namespace platform::fs {

// The wide form of `utf8`; a path of MAX_PATH or more is made full and given the "\\?\" (or
// "\\?\UNC\") prefix, so long paths work whatever the system's long-path setting.
std::wstring NativePath(const std::string& utf8);
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace platform::fs
