// platform/fs/staged_writes.h
// The host folders in which files are staged (staged_folder.h). Nobody reads a staged file before
// its folder is moved into place, and the move-in first syncs every staged file in one pass, so a
// whole-file write below such a folder (host_io.h) needs no sync of its own, and a new file needs no
// temporary file either: a write that fails leaves a staged folder that is never moved in.
#pragma once

#include <string>

namespace platform::fs {

// Marks the host folder `host_dir` (a path as the file system object gives it) as staging until the
// matching EndStaging; several folders can be marked at a time, one folder more than once.
void BeginStaging(const std::string& host_dir);
void EndStaging(const std::string& host_dir);
// True when the host path `host` lies below a folder marked now. Both "/" and "\" separate.
bool IsStagedPath(const std::string& host);

}  // namespace platform::fs
