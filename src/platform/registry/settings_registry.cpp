#include "platform/registry/settings_registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_io.h"
#include "platform/registry/reg_file.h"

namespace platform::registry {

namespace {

std::mutex g_option_mutex;
std::string g_option_path;

std::string HiveName(int32_t hive) {
    switch (static_cast<uint32_t>(hive)) {
        case 0x80000000u:
            return "HKEY_CLASSES_ROOT";
        case 0x80000001u:
            return "HKEY_CURRENT_USER";
        case 0x80000002u:
            return "HKEY_LOCAL_MACHINE";
        case 0x80000003u:
            return "HKEY_USERS";
        case 0x80000005u:
            return "HKEY_CURRENT_CONFIG";
        default:
            throw Error::InvalidArgument("registry hive " + std::to_string(hive));
    }
}

std::string FullKey(int32_t hive, const std::string& key) {
    for (char c : key) {
        if (c == '\r' || c == '\n' || c == '\0') throw Error::InvalidArgument("registry key with a line end");
    }
    return RegFile::NormalKey(HiveName(hive) + "\\" + key);
}

// The store's bytes, or "" when there is no store yet.
std::string ReadStore(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        throw Error::FromErrno(errno, path);
    }
    return fs::ReadHostFile(path, path);
}

// An exclusive flock on "<store>.lock", held for the life of the object. The store itself cannot
// carry the lock: the rename replaces it, and a waiting writer would then hold a lock on the old file.
class StoreLock {
 public:
    explicit StoreLock(const std::string& store) {
        std::string lock = store + ".lock";
        fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) throw Error::FromErrno(errno, lock);
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int err = errno;
                close(fd_);
                throw Error::FromErrno(err, lock);
            }
        }
    }
    ~StoreLock() {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

 private:
    int fd_ = -1;
};

}  // namespace

std::string RegistryAccess::ReadValue(int32_t hive, const std::string& key, const std::string& name,
                                      const std::string& default_value) const {
    std::string full = FullKey(hive, key);
    std::string bytes = ReadStore(store_path_);
    if (bytes.empty()) return default_value;
    std::optional<std::string> value = RegFile::Parse(bytes, store_path_).Get(full, name);
    return value ? *value : default_value;
}

void RegistryAccess::WriteValue(int32_t hive, const std::string& key, const std::string& name,
                                const std::string& value, int32_t /*kind*/) const {
    std::string full = FullKey(hive, key);
    std::filesystem::path store(store_path_);
    std::error_code ec;
    if (store.has_parent_path()) std::filesystem::create_directories(store.parent_path(), ec);
    StoreLock lock(store_path_);
    std::string bytes = ReadStore(store_path_);
    RegFile file = RegFile::Parse(bytes, store_path_);  // a damaged store stops here, untouched
    file.Set(full, name, value);
    struct stat st;
    mode_t mode = stat(store_path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~fs::CurrentUmask());
    fs::WriteHostFileAtomic(store_path_, file.Serialize(), mode, store_path_);
}

void RegistryAccess::WriteValue(int32_t hive, const std::string& key, const std::string& name,
                                const clock::DateTime& value, int32_t kind) const {
    WriteValue(hive, key, name, value.ToString(), kind);
}

void FileSystemAccess::CreateFolder(const std::string& path) const {
    fs::FileSystem& files = fs::FileSystem::Instance();
    if (files.FolderExists(path)) return;
    std::string parent = fs::FileSystem::GetParentFolderName(path);
    if (!parent.empty() && parent != path && !files.FolderExists(parent)) CreateFolder(parent);
    files.CreateFolder(path);
}

std::string SettingsRegistry::StorePath() const {
    return fixed_path_.empty() ? DefaultStorePath() : fixed_path_;
}

void SettingsRegistry::SetStorePathOption(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_option_mutex);
    g_option_path = path;
}

std::string SettingsRegistry::DefaultStorePath() {
    {
        std::lock_guard<std::mutex> guard(g_option_mutex);
        if (!g_option_path.empty()) return g_option_path;
    }
    const char* env = std::getenv("OVS_REGISTRY");
    if (env != nullptr && *env != '\0') return env;
    const char* home = std::getenv("HOME");
    std::string dir;
    if (home != nullptr && *home != '\0') {
        dir = home;
    } else if (const passwd* pw = getpwuid(getuid())) {
        dir = pw->pw_dir;
    } else {
        dir = "/tmp";
    }
    return dir + "/.config/ovs/registry.reg";
}

}  // namespace platform::registry
