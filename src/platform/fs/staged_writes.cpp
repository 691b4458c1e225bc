#include "platform/fs/staged_writes.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::fs {

namespace {

std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& Marked() {
    static std::vector<std::string> folders;
    return folders;
}

// One separator throughout, none at the end: the forms a folder and a path below it are compared in.
std::string Normal(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

void BeginStaging(const std::string& host_dir) {
    std::lock_guard<std::mutex> lock(Lock());
    Marked().push_back(Normal(host_dir));
}

void EndStaging(const std::string& host_dir) {
    std::lock_guard<std::mutex> lock(Lock());
    auto it = std::find(Marked().begin(), Marked().end(), Normal(host_dir));
    if (it != Marked().end()) Marked().erase(it);
}

bool IsStagedPath(const std::string& host) {
    std::lock_guard<std::mutex> lock(Lock());
    if (Marked().empty()) return false;
    const std::string path = Normal(host);
    // Compared byte for byte: a path that only looks alike is not staged and keeps its own sync.
    return std::any_of(Marked().begin(), Marked().end(), [&](const std::string& folder) {
        return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
               path[folder.size()] == '/';
    });
}

}  // namespace platform::fs
