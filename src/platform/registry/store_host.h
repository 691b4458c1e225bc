// platform/registry/store_host.h
// The host's part of the settings store: the store file's bytes, its lock and its replacement, the
// default location, and (Windows) the system registry itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::registry {

// The store's bytes, or "" when there is no store yet.
std::string ReadStore(const std::string& path);
// Replaces the store with `bytes` (temporary file and rename; an existing store keeps its mode).
void ReplaceStore(const std::string& path, const std::string& bytes);

// An exclusive lock on "<store>.lock", held for the life of the object. The store itself cannot
// carry the lock: the rename replaces it, and a waiting writer would then hold a lock on the old file.
class StoreLock {
 public:
    explicit StoreLock(const std::string& store);
    // The lock when it is free now, else nullptr (another holds it). Raises what opening the lock
    // file raises.
    static std::unique_ptr<StoreLock> TryLock(const std::string& store);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

 private:
    explicit StoreLock(intptr_t handle) : handle_(handle) {}
    intptr_t handle_;
};

// Where the store is when neither the option nor OVS_REGISTRY names a file: Linux
// ~/.config/ovs/registry.reg; Windows "" (the system registry).
std::string HostDefaultStorePath();

// The system registry, 32-bit view (the development environment and its database components are
// 32-bit, so a 64-bit process must see what they see). Linux has none: both raise error 5.
// A string or expanded string value as text, a DWORD as the decimal text of the signed number,
// other kinds as "hex:" and their bytes (as the store file shows them); nullopt when missing.
std::optional<std::string> ReadSystemValue(int32_t hive, const std::string& key, const std::string& name);
// Stores a string value, creating the key. No right to write there (HKEY_LOCAL_MACHINE for a user
// who is not an administrator): error 70 with a description that says so, naming `full_key`.
void WriteSystemValue(int32_t hive, const std::string& full_key, const std::string& key,
                      const std::string& name, const std::string& value);

// Stores several string values of one key, making the key, in one transaction of the system's
// transaction manager, so that no reader sees the key with some of them; where the system offers no
// transactions (Wine), one after another. Errors as WriteSystemValue.
void WriteSystemValues(int32_t hive, const std::string& full_key, const std::string& key,
                       const std::vector<std::pair<std::string, std::string>>& values);

// Whether the key exists (Linux: error 5 as above).
bool SystemKeyExists(int32_t hive, const std::string& key);
// Sets (data) or deletes (nullopt) values of one key, one after another; with `remove_key` deletes
// the key with what is below it instead (a missing key is no error). Errors as WriteSystemValue.
void RestoreSystemValues(int32_t hive, const std::string& full_key, const std::string& key,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& values,
                         bool remove_key);

// Whether the key can be opened, or made, for writing (Linux: error 5 as above).
bool SystemKeyWritable(int32_t hive, const std::string& key);

}  // namespace platform::registry
