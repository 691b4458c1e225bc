/*
 * Holds an existing file open with no sharing for the object's lifetime, so that other opens of it
 * for reading, writing or deletion fail until the destructor closes the handle.
 */
#include <windows.h>

#include "testlib/immutable_path.h"

namespace testlib {

ImmutablePath::ImmutablePath(std::string host_path) : path_(std::move(host_path)) {
    // Length -1 makes the count include the terminator: "a" gives n = 2.
    int n = MultiByteToWideChar(CP_UTF8, 0, path_.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path_.c_str(), -1, wide.data(), n);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    handle_ = reinterpret_cast<intptr_t>(h);
    on_ = true;
}

ImmutablePath::~ImmutablePath() {
    if (on_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace testlib
