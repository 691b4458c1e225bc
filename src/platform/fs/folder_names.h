// platform/fs/folder_names.h
// Linux: finding the entry of a host folder whose name differs only in case from the one asked for
// (the files came from a file system that ignores case). Reading the whole folder for every name that
// is not there makes copying a project of hundreds of forms quadratic, so the names of the folders
// looked in are kept, folded, while the kernel's change notices (inotify) keep them up to date: every
// entry made, removed or renamed in a kept folder is applied before the next lookup, and a folder
// that is moved, removed or no longer the one at its path is read afresh. Folders on file systems
// whose changes the notices may miss (network and user-space file systems, overlays) are read for
// every lookup, as they are when the notices are not available.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace platform::fs {

// The entry of the host folder `dir` whose name equals `name` without regard to case (as
// text::EqualsCaseBlind compares), the first in byte order when several do; nullopt when none does or
// the folder cannot be read. Safe to call from several threads.
std::optional<std::string> FindCaseBlind(const std::string& dir, const std::string& name);
// The same, for a caller that has just found `dir` to be a folder by stat(): `dir_stat` is what that
// stat gave, and the folder is not asked for again.
std::optional<std::string> FindCaseBlind(const std::string& dir, const std::string& name,
                                         const struct stat& dir_stat);

}  // namespace platform::fs
