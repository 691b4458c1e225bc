// platform/fs/drive_map.h
// Helpers of the drive and share maps, shared by the portable and the host parts of the file system.
#pragma once

#include <string>
#include <vector>

#include "platform/fs/windows_path.h"

namespace platform::fs {

// The key of a share in the share map: "\\server\share" folded.
std::string ShareKey(const std::string& server, const std::string& share);
// The process's current directory, as a host path.
std::string CurrentHostDirectory();
// `dir` taken against the current directory unless it starts at a root, normalized, with "/" as the
// separator and none at the end.
std::string NormalHostDirectory(const std::string& dir);
// The root text and the components of a path, the form a folder redirect is compared in.
std::vector<std::string> PartsOf(const WindowsPath& p);

}  // namespace platform::fs
