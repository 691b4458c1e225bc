#include <windows.h>

#include "platform/current_error.h"
#include "platform/error.h"
#include "platform/system_error_text.h"

namespace platform {

Error Error::FromWindowsError(uint32_t code, const std::string& what) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            return FileNotFound(what);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_DIRECTORY:
            return PathNotFound(what);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return PermissionDenied(what);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return FileExists(what);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return DiskFull();
        case ERROR_NOT_READY:
            return DeviceUnavailable(what);
        default: {
            // 75 alone would leave the cause open: the system's reason follows the file concerned.
            const std::string reason = WindowsErrorText(code, CurrentErrorLanguage());
            return PathFileAccess(what.empty() ? reason : what + " (" + reason + ")");
        }
    }
}

}  // namespace platform
