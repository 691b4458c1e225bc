// platform/registry/settings_registry.h
// The settings registry component: `SettingsRegistry` hands out a `RegistryAccess` (ReadValue,
// WriteValue over the hives HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER) and a `FileSystemAccess`
// (CreateFolder). The registry lives in one text file in the registry-export syntax (reg_file.h), or
// on Windows, when no file is named, in the system registry itself (store_host.h: its 32-bit view).
//
// Where the file is: the path given with SetStorePathOption (the command line's --registry), else the
// environment variable OVS_REGISTRY, else ~/.config/ovs/registry.reg on Linux and the system
// registry on Windows (store path ""). It is looked up at each access, so an instance made before the
// command line was read still finds the right store.
//
// Every ReadValue reads the file afresh. Every WriteValue (WriteValues) takes an exclusive lock (flock
// on the file "<store>.lock" beside it), reads the file again under the lock, changes the value (the
// values) and replaces the file through a temporary file and a rename. Two processes writing at once
// therefore never lose each other's values, and a reader sees the old file or the new one, never a part. A
// file that does not parse raises error 1015 naming the file and the line, and is never written over.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"

namespace platform::registry {

// The Windows handle values of the hives.
inline constexpr int32_t kHKeyCurrentUser = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t kHKeyLocalMachine = static_cast<int32_t>(0x80000002u);

// How long to wait for the store's lock when another program holds it, and what to do meanwhile.
struct LockWait {
    // `waiting` is called once, when the lock has been held by another for this long.
    std::chrono::milliseconds say_after{2000};
    // Then the wait gives up: error 70 naming the store and saying another program holds it.
    std::chrono::milliseconds give_up_after{30000};
    std::function<void()> waiting;
    // Asked while waiting; true ends the wait with error 18 ("User interrupt occurred").
    std::function<bool()> stop;
};

class StoreLock;

// The store's lock held for the life of the object: writes made meanwhile by this process (any
// RegistryAccess of the same store) take it without waiting, and no other program writes between.
class RegistryHold {
 public:
    ~RegistryHold();
    RegistryHold(const RegistryHold&) = delete;
    RegistryHold& operator=(const RegistryHold&) = delete;

 private:
    friend class RegistryAccess;
    RegistryHold(std::string store, std::unique_ptr<StoreLock> lock);
    std::string store_;
    std::unique_ptr<StoreLock> lock_;
};

class RegistryAccess {
 public:
    explicit RegistryAccess(std::string store_path) : store_path_(std::move(store_path)) {}
    // The stored value as text, or `default_value` when the key or the value is missing (also when no
    // store file exists yet). `name` "" is the key's default value. An unknown hive is error 5.
    std::string ReadValue(int32_t hive, const std::string& key, const std::string& name,
                          const std::string& default_value) const;
    // Stores a string value, creating the key (and the store file and its folder). `kind` 1, the only
    // kind callers pass, is a string value; other kinds are stored as strings too.
    void WriteValue(int32_t hive, const std::string& key, const std::string& name, const std::string& value,
                    int32_t kind = 1) const;
    // Stores several string values of one key at once: a store file is replaced once, so a reader
    // sees all of them or none. In the system registry they are written in one transaction of the
    // system's transaction manager (one after another where it has none, as under Wine).
    void WriteValues(int32_t hive, const std::string& key,
                     const std::vector<std::pair<std::string, std::string>>& values) const;
    // The stored value as text, nullopt when the key or the value is missing.
    std::optional<std::string> FindValue(int32_t hive, const std::string& key, const std::string& name) const;
    // Whether the key exists (with or without values).
    bool KeyExists(int32_t hive, const std::string& key) const;
    // Puts values of one key back in one replacement of the store: a value with data is stored as a
    // string, one without is deleted; with `remove_key` the key itself (and what is below it) goes
    // instead. In the system registry one after another.
    void RestoreValues(int32_t hive, const std::string& key,
                       const std::vector<std::pair<std::string, std::optional<std::string>>>& values,
                       bool remove_key) const;
    // Takes the store's lock, waiting as `wait` says (see LockWait). The system registry has no lock:
    // nullptr. A store file's folder is made when missing.
    std::unique_ptr<RegistryHold> Hold(const LockWait& wait) const;
    // A date is stored as the text "yyyy-mm-dd hh:nn:ss" (clock::DateTime::ToString).
    void WriteValue(int32_t hive, const std::string& key, const std::string& name,
                    const clock::DateTime& value, int32_t kind = 1) const;
    // Whether values under `key` of `hive` can be written now. A store file: true (its folder and file
    // are the caller's to check); the system registry: the key opens, or can be made, for writing.
    bool CanWrite(int32_t hive, const std::string& key) const;
    const std::string& store_path() const { return store_path_; }

 private:
    std::string store_path_;
};

class FileSystemAccess {
 public:
    // Creates the folder (a Windows path, through platform::fs) and every missing folder above it;
    // an existing folder is no error. Failures as platform::fs raises them (76 for an unmapped drive).
    void CreateFolder(const std::string& path) const;
};

class SettingsRegistry {
 public:
    // Follows the process's store location (see above).
    SettingsRegistry() = default;
    // Always uses this file (tests).
    explicit SettingsRegistry(std::string store_path) : fixed_path_(std::move(store_path)) {}

    RegistryAccess GetRegistry() const { return RegistryAccess(StorePath()); }
    FileSystemAccess GetFileSystem() const { return FileSystemAccess(); }
    // The file this instance reads and writes now ("" for the system registry).
    std::string StorePath() const;
    // The store as a user reads it: the file's path, or "Windows registry (32-bit view)".
    std::string StoreName() const;

    // The command line's choice for every instance that follows the process's location; "" clears it.
    static void SetStorePathOption(const std::string& path);
    // Option, else OVS_REGISTRY, else ~/.config/ovs/registry.reg (Linux) or "" (Windows: the system
    // registry).
    static std::string DefaultStorePath();

 private:
    std::string fixed_path_;
};

}  // namespace platform::registry
