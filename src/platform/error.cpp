#include "platform/error.h"

#include <cerrno>

#include "platform/current_error.h"
#include "platform/error_texts.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {
std::string With(const std::string& description, const std::string& what) {
    return what.empty() ? description : description + ": " + what;
}

// The error of `number` with its standard English description, and `what` after it when given.
Error Standard(ErrorNumber number, const std::string& what) {
    return Error(number, With(EnglishDescription(Number(number)), what));
}

// The file or folder concerned followed by the system's reason, in the language errors are shown in.
std::string WithReason(const std::string& what, const std::string& reason) {
    return what.empty() ? reason : what + " (" + reason + ")";
}
}  // namespace

Error::Error(int32_t number, std::string description)
    : std::runtime_error(std::to_string(number) + " " + description),
      number_(number),
      description_(std::move(description)) {}

// The platform's description, followed by the file or folder concerned when the caller names it: on
// the host a bare "Path not found" would leave the user guessing which of many copied files failed.
Error Error::FileNotFound(const std::string& what) { return Standard(ErrorNumber::kFileNotFound, what); }
Error Error::PermissionDenied(const std::string& what) {
    return Standard(ErrorNumber::kPermissionDenied, what);
}
Error Error::PathNotFound(const std::string& what) { return Standard(ErrorNumber::kPathNotFound, what); }
Error Error::FileExists(const std::string& what) { return Standard(ErrorNumber::kFileExists, what); }
Error Error::DiskFull() { return Standard(ErrorNumber::kDiskFull, {}); }
Error Error::PathFileAccess(const std::string& what) { return Standard(ErrorNumber::kPathFileAccess, what); }
Error Error::InvalidArgument(const std::string& what) {
    return Standard(ErrorNumber::kInvalidArgument, what);
}
Error Error::DeviceUnavailable(const std::string& what) {
    return Standard(ErrorNumber::kDeviceUnavailable, what);
}

Error Error::FromErrno(int err, const std::string& what) {
    switch (err) {
        case ENOENT:
            return FileNotFound(what);
        case ENOTDIR:
            return PathNotFound(what);
        case EACCES:
        case EPERM:
        case EROFS:
            return PermissionDenied(what);
        case EEXIST:
            return FileExists(what);
        case ENOSPC:
            return DiskFull();
#ifdef EDQUOT  // not a Windows errno
        case EDQUOT:
            return DiskFull();
#endif
        default:
            // 75 alone would leave the cause open (an input/output error, a name too long, a busy file).
            return PathFileAccess(WithReason(what, ErrnoText(err, CurrentErrorLanguage())));
    }
}

}  // namespace platform
