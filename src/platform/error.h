// platform/error.h
// The run-time error the platform layers raise, in the role of the platform's Err object: the number
// and description the Windows component would have reported (53 "File not found", 70 "Permission
// denied", 76 "Path not found", 58 "File already exists", 61 "Disk full", 75 "Path/File access error",
// 5 "Invalid procedure call or argument", ...), in English: the texts are platform/error_texts.h's,
// which also gives them in the user's language where the error is shown. The product's error trap
// catches it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/error_number.h"

namespace platform {

class Error : public std::runtime_error {
 public:
    Error(int32_t number, std::string description);
    Error(ErrorNumber number, std::string description) : Error(Number(number), std::move(description)) {}
    int32_t number() const { return number_; }
    const std::string& description() const { return description_; }

    // The platform's errors by name, with their usual descriptions.
    static Error FileNotFound(const std::string& what = {});       // 53
    static Error PermissionDenied(const std::string& what = {});   // 70
    static Error PathNotFound(const std::string& what = {});       // 76
    static Error FileExists(const std::string& what = {});         // 58
    static Error DiskFull();                                       // 61
    static Error PathFileAccess(const std::string& what = {});     // 75
    static Error InvalidArgument(const std::string& what = {});    // 5
    static Error DeviceUnavailable(const std::string& what = {});  // 68
    // Maps a POSIX errno from a failed host call to the platform's error; one without a number of
    // its own is 75 with the system's reason after `what` (platform/system_error_text.h).
    static Error FromErrno(int err, const std::string& what = {});
    // Maps a Win32 error code (GetLastError) the same way. Windows builds only (error_win32.cpp).
    static Error FromWindowsError(uint32_t code, const std::string& what = {});

 private:
    int32_t number_;
    std::string description_;
};

}  // namespace platform
