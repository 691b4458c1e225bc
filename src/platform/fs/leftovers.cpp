#include "platform/fs/leftovers.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/host_io.h"

namespace platform::fs {

int TemporaryOwner(const std::string& file_name) {
    if (file_name.empty() || file_name[0] != '.') return 0;
    const std::string marker = ".ovs-";
    const size_t at = file_name.rfind(marker);
    if (at == std::string::npos || at == 0) return 0;
    size_t i = at + marker.size();
    const size_t digits_from = i;
    while (i < file_name.size() && file_name[i] >= '0' && file_name[i] <= '9') ++i;
    if (i == digits_from || i - digits_from > 9 || i >= file_name.size() || file_name[i] != '-') return 0;
    if (i + 1 == file_name.size()) return 0;  // the unique part follows the process id
    return std::stoi(file_name.substr(digits_from, i - digits_from));
}

std::vector<std::string> RemoveLeftoverTemporaries(const std::string& host_dir) {
    namespace sfs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code ec;
    const sfs::path dir(std::u8string(host_dir.begin(), host_dir.end()));
    for (auto it = sfs::directory_iterator(dir, ec); !ec && it != sfs::directory_iterator();
         it.increment(ec)) {
        const std::u8string name8 = it->path().filename().u8string();
        const std::string name(name8.begin(), name8.end());
        const int pid = TemporaryOwner(name);
        if (pid == 0 || pid == CurrentProcessId() || ProcessRunning(pid)) continue;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        std::error_code gone;
        if (sfs::remove(it->path(), gone)) removed.push_back(name);
    }
    return removed;
}

}  // namespace platform::fs
