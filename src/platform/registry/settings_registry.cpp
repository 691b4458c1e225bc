#include "platform/registry/settings_registry.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/error.h"
#include "platform/fs/commit_seam.h"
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

// Stores whose lock this process holds through a RegistryHold: a write to one of them must not
// lock again (a second flock in the same process would wait for itself).
std::mutex g_held_mutex;
std::map<std::string, int>& Held() {
    static std::map<std::string, int> held;
    return held;
}
bool HeldHere(const std::string& store) {
    std::lock_guard<std::mutex> guard(g_held_mutex);
    auto it = Held().find(store);
    return it != Held().end() && it->second > 0;
}

void MakeStoreFolder(const std::string& store_path) {
    // From char8_t: a plain string would be taken in the ANSI code page on Windows.
    std::filesystem::path store(std::u8string(store_path.begin(), store_path.end()));
    std::error_code ec;
    if (store.has_parent_path()) std::filesystem::create_directories(store.parent_path(), ec);
}

// Under the store's lock (taken here unless this process holds it): reads the store, lets `change`
// set values, and replaces the store once.
template <class Change>
void ChangeStore(const std::string& store_path, Change change) {
    MakeStoreFolder(store_path);
    std::unique_ptr<StoreLock> lock;
    if (!HeldHere(store_path)) lock = std::make_unique<StoreLock>(store_path);
    std::string bytes = ReadStore(store_path);
    RegFile file = RegFile::Parse(bytes, store_path);  // a damaged store stops here, untouched
    change(file);
    fs::CommitStep("registry");
    ReplaceStore(store_path, file.Serialize());
}

}  // namespace

RegistryHold::RegistryHold(std::string store, std::unique_ptr<StoreLock> lock)
    : store_(std::move(store)), lock_(std::move(lock)) {
    std::lock_guard<std::mutex> guard(g_held_mutex);
    ++Held()[store_];
}

RegistryHold::~RegistryHold() {
    {
        std::lock_guard<std::mutex> guard(g_held_mutex);
        if (--Held()[store_] <= 0) Held().erase(store_);
    }
    lock_.reset();
}

std::unique_ptr<RegistryHold> RegistryAccess::Hold(const LockWait& wait) const {
    if (store_path_.empty()) return nullptr;
    MakeStoreFolder(store_path_);
    if (HeldHere(store_path_)) return std::unique_ptr<RegistryHold>(new RegistryHold(store_path_, nullptr));
    const auto start = std::chrono::steady_clock::now();
    bool said = false;
    for (;;) {
        if (std::unique_ptr<StoreLock> lock = StoreLock::TryLock(store_path_))
            return std::unique_ptr<RegistryHold>(new RegistryHold(store_path_, std::move(lock)));
        const auto waited = std::chrono::steady_clock::now() - start;
        if (!said && waited >= wait.say_after) {
            said = true;
            if (wait.waiting) wait.waiting();
        }
        if (wait.stop && wait.stop()) throw Error(ErrorNumber::kUserInterrupt, "User interrupt occurred");
        if (waited >= wait.give_up_after) {
            const auto ms = wait.give_up_after.count();
            const std::string waited_text =
                ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
            throw Error(ErrorNumber::kPermissionDenied,
                        "Permission denied: the settings registry " + store_path_ +
                            " is held by another program; gave up after " + waited_text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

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
    ChangeStore(store_path_, [&](RegFile& file) { file.Set(full, name, value); });
}

void RegistryAccess::WriteValues(int32_t hive, const std::string& key,
                                 const std::vector<std::pair<std::string, std::string>>& values) const {
    std::string full = FullKey(hive, key);
    if (store_path_.empty()) {
        fs::CommitStep("registry");
        WriteSystemValues(hive, full, key, values);
        return;
    }
    ChangeStore(store_path_, [&](RegFile& file) {
        for (const auto& [name, value] : values) file.Set(full, name, value);
    });
}

std::optional<std::string> RegistryAccess::FindValue(int32_t hive, const std::string& key,
                                                     const std::string& name) const {
    std::string full = FullKey(hive, key);
    if (store_path_.empty()) return ReadSystemValue(hive, key, name);
    std::string bytes = ReadStore(store_path_);
    if (bytes.empty()) return std::nullopt;
    return RegFile::Parse(bytes, store_path_).Get(full, name);
}

bool RegistryAccess::KeyExists(int32_t hive, const std::string& key) const {
    std::string full = FullKey(hive, key);
    if (store_path_.empty()) return SystemKeyExists(hive, key);
    std::string bytes = ReadStore(store_path_);
    return !bytes.empty() && RegFile::Parse(bytes, store_path_).HasKey(full);
}

void RegistryAccess::RestoreValues(
    int32_t hive, const std::string& key,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& values, bool remove_key) const {
    std::string full = FullKey(hive, key);
    if (store_path_.empty()) {
        fs::CommitStep("registry");
        RestoreSystemValues(hive, full, key, values, remove_key);
        return;
    }
    ChangeStore(store_path_, [&](RegFile& file) {
        if (remove_key) {
            file.Remove(full);
            return;
        }
        for (const auto& [name, value] : values) {
            if (value) {
                file.Set(full, name, *value);
            } else {
                file.Erase(full, name);
            }
        }
    });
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
