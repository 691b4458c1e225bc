// platform/fs/leftovers.h
// The temporary files a whole-file write makes beside its target ("." name ".ovs-" pid "-" suffix,
// host_io.h) are named after the process that made them. One that a killed process left behind is
// of no use to anyone, and a later run removes it; a live process's file is left alone.
#pragma once

#include <string>
#include <vector>

namespace platform::fs {

// The process id in a temporary file's name, or 0 when the name is not one of them.
int TemporaryOwner(const std::string& file_name);
// Removes from the host folder every temporary file whose process is neither this one nor running.
// The names removed, in folder order; a folder that cannot be read removes nothing.
std::vector<std::string> RemoveLeftoverTemporaries(const std::string& host_dir);

}  // namespace platform::fs
