#include "platform/registry/settings_registry.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/store_host.h"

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

}  // namespace

std::string RegistryAccess::ReadValue(int32_t hive, const std::string& key, const std::string& name,
                                      const std::string& default_value) const {
    std::string full = FullKey(hive, key);
    if (store_path_.empty()) return ReadSystemValue(hive, key, name).value_or(default_value);
    std::string bytes = ReadStore(store_path_);
    if (bytes.empty()) return default_value;
    std::optional<std::string> value = RegFile::Parse(bytes, store_path_).Get(full, name);
    return value ? *value : default_value;
}

void RegistryAccess::WriteValue(int32_t hive, const std::string& key, const std::string& name,
                                const std::string& value, int32_t /*kind*/) const {
    std::string full = FullKey(hive, key);
    if (store_path_.empty()) {
        WriteSystemValue(hive, full, key, name, value);
        return;
    }
    // From char8_t: a plain string would be taken in the ANSI code page on Windows.
    std::filesystem::path store(std::u8string(store_path_.begin(), store_path_.end()));
    std::error_code ec;
    if (store.has_parent_path()) std::filesystem::create_directories(store.parent_path(), ec);
    StoreLock lock(store_path_);
    std::string bytes = ReadStore(store_path_);
    RegFile file = RegFile::Parse(bytes, store_path_);  // a damaged store stops here, untouched
    file.Set(full, name, value);
    ReplaceStore(store_path_, file.Serialize());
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

bool RegistryAccess::CanWrite(int32_t hive, const std::string& key) const {
    if (!store_path_.empty()) return true;
    FullKey(hive, key);  // an unknown hive is error 5 here too
    return SystemKeyWritable(hive, key);
}

std::string SettingsRegistry::StoreName() const {
    std::string path = StorePath();
    return path.empty() ? "Windows registry (32-bit view)" : path;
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
    return HostDefaultStorePath();
}

}  // namespace platform::registry
