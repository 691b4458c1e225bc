// The settings store on Windows: the system registry through the wide registry API, 32-bit view; and
// the store file (for tests and for --registry) with a LockFileEx lock.
#include <windows.h>
// After windows.h, which it needs.
#include <ktmw32.h>

#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/fs/host_io.h"
#include "platform/fs/native_path.h"
#include "platform/registry/store_host.h"

namespace platform::registry {

namespace {

HKEY Hive(int32_t hive) {
    // The handle values are the registry's own predefined keys.
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(hive));
}

// The registry's path form: backslashes, none doubled or at the ends.
std::wstring KeyPath(const std::string& key) {
    std::wstring wide = fs::Widen(key);
    std::wstring out;
    for (wchar_t c : wide) {
        if (c == L'\\' && (out.empty() || out.back() == L'\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == L'\\') out.pop_back();
    return out;
}

std::string HexBytes(const std::vector<BYTE>& bytes, DWORD type) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = type == REG_BINARY ? "hex:" : "hex(" + std::to_string(type) + "):";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

}  // namespace

std::string ReadStore(const std::string& path) {
    if (GetFileAttributesW(fs::NativePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {};
        throw Error::FromWindowsError(err, path);
    }
    return fs::ReadHostFile(path, path);
}

void ReplaceStore(const std::string& path, const std::string& bytes) {
    fs::WriteHostFileAtomic(path, bytes, 0, path);
}

namespace {

// "<store>.lock", made when missing, open for locking.
HANDLE OpenLockFile(const std::string& store) {
    std::string lock = store + ".lock";
    HANDLE h = CreateFileW(fs::NativePath(lock).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw Error::FromWindowsError(GetLastError(), lock);
    return h;
}

}  // namespace

StoreLock::StoreLock(const std::string& store) {
    const std::string lock = store + ".lock";
    HANDLE h = OpenLockFile(store);
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        DWORD err = GetLastError();
        CloseHandle(h);
        throw Error::FromWindowsError(err, lock);
    }
    handle_ = reinterpret_cast<intptr_t>(h);
}

std::unique_ptr<StoreLock> StoreLock::TryLock(const std::string& store) {
    const std::string lock = store + ".lock";
    HANDLE h = OpenLockFile(store);
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        DWORD err = GetLastError();
        CloseHandle(h);
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return nullptr;
        throw Error::FromWindowsError(err, lock);
    }
    return std::unique_ptr<StoreLock>(new StoreLock(reinterpret_cast<intptr_t>(h)));
}

StoreLock::~StoreLock() {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED whole{};
    UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(h);
}

std::string HostDefaultStorePath() { return {}; }

std::optional<std::string> ReadSystemValue(int32_t hive, const std::string& key, const std::string& name) {
    HKEY opened = nullptr;
    LSTATUS rc =
        RegOpenKeyExW(Hive(hive), KeyPath(key).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened);
    if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (rc != ERROR_SUCCESS) throw Error::FromWindowsError(static_cast<uint32_t>(rc), key);
    std::wstring value_name = fs::Widen(name);
    DWORD type = 0, size = 0;
    rc = RegQueryValueExW(opened, value_name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size + sizeof(wchar_t));
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        size = static_cast<DWORD>(data.size() - sizeof(wchar_t));
        rc = RegQueryValueExW(opened, value_name.c_str(), nullptr, &type, data.data(), &size);
        if (rc != ERROR_MORE_DATA) break;
        data.resize(size + sizeof(wchar_t));
    }
    RegCloseKey(opened);
    if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (rc != ERROR_SUCCESS) throw Error::FromWindowsError(static_cast<uint32_t>(rc), key);
    data.resize(size);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return fs::Narrow(text);
    }
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        int32_t number;
        memcpy(&number, data.data(), sizeof number);
        return std::to_string(number);
    }
    return HexBytes(data, type);
}

namespace {

LSTATUS SetText(HKEY key, const std::string& name, const std::string& value) {
    std::wstring text = fs::Widen(value);
    return RegSetValueExW(key, fs::Widen(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

[[noreturn]] void ThrowWriteError(LSTATUS rc, const std::string& full_key) {
    if (rc == ERROR_ACCESS_DENIED) {
        throw Error(ErrorNumber::kPermissionDenied,
                    "Permission denied: writing " + full_key +
                        " needs the right to change this part of the registry (administrator rights for "
                        "HKEY_LOCAL_MACHINE)");
    }
    throw Error::FromWindowsError(static_cast<uint32_t>(rc), full_key);
}

}  // namespace

void WriteSystemValue(int32_t hive, const std::string& full_key, const std::string& key,
                      const std::string& name, const std::string& value) {
    HKEY created = nullptr;
    LSTATUS rc = RegCreateKeyExW(Hive(hive), KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &created, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = SetText(created, name, value);
        RegCloseKey(created);
    }
    if (rc != ERROR_SUCCESS) ThrowWriteError(rc, full_key);
}

void WriteSystemValues(int32_t hive, const std::string& full_key, const std::string& key,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    if (transaction != INVALID_HANDLE_VALUE) {
        HKEY created = nullptr;
        LSTATUS rc = RegCreateKeyTransactedW(Hive(hive), KeyPath(key).c_str(), 0, nullptr,
                                             REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_WOW64_32KEY,
                                             nullptr, &created, nullptr, transaction, nullptr);
        if (rc == ERROR_SUCCESS) {
            for (const auto& [name, value] : values) {
                if (rc == ERROR_SUCCESS) rc = SetText(created, name, value);
            }
            RegCloseKey(created);
            if (rc == ERROR_SUCCESS && !CommitTransaction(transaction))
                rc = static_cast<LSTATUS>(GetLastError());
        }
        CloseHandle(transaction);  // without a commit, everything written in it is gone
        if (rc == ERROR_SUCCESS) return;
        if (rc == ERROR_ACCESS_DENIED) ThrowWriteError(rc, full_key);
        // Any other refusal: the system has no working transactions here; the values go one by one.
    }
    for (const auto& [name, value] : values) WriteSystemValue(hive, full_key, key, name, value);
}

bool SystemKeyExists(int32_t hive, const std::string& key) {
    HKEY opened = nullptr;
    LSTATUS rc =
        RegOpenKeyExW(Hive(hive), KeyPath(key).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened);
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) throw Error::FromWindowsError(static_cast<uint32_t>(rc), key);
    RegCloseKey(opened);
    return true;
}

void RestoreSystemValues(int32_t hive, const std::string& full_key, const std::string& key,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& values,
                         bool remove_key) {
    if (remove_key) {
        // In the 32-bit view: what is below the key first (RegDeleteTree on the key opened there),
        // then the key itself.
        HKEY opened = nullptr;
        LSTATUS rc = RegOpenKeyExW(
            Hive(hive), KeyPath(key).c_str(), 0,
            DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY, &opened);
        if (rc == ERROR_FILE_NOT_FOUND) return;
        if (rc == ERROR_SUCCESS) {
            rc = RegDeleteTreeW(opened, nullptr);
            RegCloseKey(opened);
        }
        if (rc == ERROR_SUCCESS) rc = RegDeleteKeyExW(Hive(hive), KeyPath(key).c_str(), KEY_WOW64_32KEY, 0);
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return;
        ThrowWriteError(rc, full_key);
    }
    HKEY opened = nullptr;
    LSTATUS rc = RegCreateKeyExW(Hive(hive), KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &opened, nullptr);
    if (rc != ERROR_SUCCESS) ThrowWriteError(rc, full_key);
    for (const auto& [name, value] : values) {
        if (value) {
            rc = SetText(opened, name, *value);
        } else {
            rc = RegDeleteValueW(opened, fs::Widen(name).c_str());
            if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
        }
        if (rc != ERROR_SUCCESS) break;
    }
    RegCloseKey(opened);
    if (rc != ERROR_SUCCESS) ThrowWriteError(rc, full_key);
}

bool SystemKeyWritable(int32_t hive, const std::string& key) {
    HKEY created = nullptr;
    LSTATUS rc = RegCreateKeyExW(Hive(hive), KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &created, nullptr);
    if (rc != ERROR_SUCCESS) return false;
    RegCloseKey(created);
    return true;
}

}  // namespace platform::registry
