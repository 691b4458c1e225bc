// The host file system over the wide Win32 file API: positioned ReadFile/WriteFile through OVERLAPPED
// offsets, no buffering of our own (the page file caches pages).
//
// Sharing: a database opened for writing denies other writers (FILE_SHARE_READ only), so neither a
// Jet process nor a second converter can change pages under us; and it is refused with kFileInUse
// when another process has it open for writing already, or holds its lock file "<name>.ldb" open
// (Jet keeps that file open for as long as any of its users has the database open; a lock file left
// behind by a crash opens exclusively and is harmless). Within this process a database may be open
// several times, as the engine's callers open it shared: every writable open of one path uses the
// same handle.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "jet/file_system.h"
#include "jet/native_path.h"

namespace jet {
namespace {

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0) {
        text = Narrow(std::wstring_view(buffer, n));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
    }
    if (buffer != nullptr) LocalFree(buffer);
    return text.empty() ? "system error " + std::to_string(code) : text;
}

std::string ErrorText(const std::string& what, const std::string& path, DWORD code) {
    return what + " " + path + ": " + SystemMessage(code);
}

Status InUse(const std::string& path) {
    return Status::WithDescription(ErrorNumber::kFileInUse,
                                   "Could not use '" + path + "'; file already in use.", path);
}

// "<folder>\<base>.ldb" for "<folder>\<base>.<ext>".
std::string LockFileOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".ldb";
    return path.substr(0, dot) + ".ldb";
}

// True when another process holds the database's lock file open.
bool LockFileHeld(const std::string& path) {
    HANDLE h = CreateFileW(NativePath(LockFileOf(path)).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    DWORD err = GetLastError();
    return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION;
}

// An open handle, closed with its last user.
class Handle {
 public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { CloseHandle(h_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }

 private:
    HANDLE h_;
};

// The key of a path for the writers' table: full path, upper case (names on Windows ignore case).
std::wstring HandleKey(const std::wstring& native) {
    DWORD n = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(native.c_str(), n, full.data(), nullptr);
    full.resize(n);
    if (full.empty()) full = native;
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

class Win32File final : public RandomAccessFile {
 public:
    Win32File(std::shared_ptr<Handle> handle, std::string path)
        : owner_(std::move(handle)), handle_(owner_->get()), path_(std::move(path)) {}

    Result<uint64_t> Size() const override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle_, &size))
            return Status::IoError(ErrorText("cannot stat", path_, GetLastError()));
        return static_cast<uint64_t>(size.QuadPart);
    }

    Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        size_t done = 0;
        while (done < out.size()) {
            OVERLAPPED at = At(offset + done);
            DWORD chunk = Chunk(out.size() - done);
            DWORD n = 0;
            if (!ReadFile(handle_, out.data() + done, chunk, &n, &at)) {
                DWORD err = GetLastError();
                if (err != ERROR_HANDLE_EOF) return Status::IoError(ErrorText("cannot read", path_, err));
                n = 0;
            }
            if (n == 0) {
                return Status::IoError("short read in " + path_ + " at offset " +
                                       std::to_string(offset + done));
            }
            done += n;
        }
        return Status::OK();
    }

    Status WriteAt(uint64_t offset, std::span<const uint8_t> data) override {
        size_t done = 0;
        while (done < data.size()) {
            OVERLAPPED at = At(offset + done);
            DWORD n = 0;
            if (!WriteFile(handle_, data.data() + done, Chunk(data.size() - done), &n, &at)) {
                return Status::IoError(ErrorText("cannot write", path_, GetLastError()));
            }
            done += n;
        }
        return Status::OK();
    }

    Status Sync() override {
        if (!FlushFileBuffers(handle_))
            return Status::IoError(ErrorText("cannot sync", path_, GetLastError()));
        return Status::OK();
    }

 private:
    static OVERLAPPED At(uint64_t offset) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }
    static DWORD Chunk(size_t left) { return static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30)); }

    std::shared_ptr<Handle> owner_;
    HANDLE handle_;
    std::string path_;
};

class Win32FileSystem final : public FileSystem {
 public:
    Result<std::unique_ptr<RandomAccessFile>> Open(const std::string& path, OpenMode mode) override {
        DWORD access = GENERIC_READ;
        DWORD share = FILE_SHARE_READ;
        DWORD disposition = OPEN_EXISTING;
        switch (mode) {
            case OpenMode::kReadOnly:
                // A reader lets everyone else go on with the file.
                share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
                break;
            case OpenMode::kReadWrite:
                access |= GENERIC_WRITE;
                if (LockFileHeld(path)) return InUse(path);
                break;
            case OpenMode::kCreateNew:
                access |= GENERIC_WRITE;
                disposition = CREATE_NEW;
                break;
        }
        std::wstring native = NativePath(path);
        DWORD attributes = GetFileAttributesW(native.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return Status::Error(ErrorNumber::kCannotOpenFile, path + " is a directory");
        }
        std::unique_lock<std::mutex> lock(writers_mutex_, std::defer_lock);
        std::wstring key;
        if (mode != OpenMode::kReadOnly) {
            key = HandleKey(native);
            lock.lock();
            auto it = writers_.find(key);
            if (mode == OpenMode::kReadWrite && it != writers_.end()) {
                if (std::shared_ptr<Handle> open = it->second.lock()) {
                    return std::unique_ptr<RandomAccessFile>(new Win32File(std::move(open), path));
                }
            }
        }
        HANDLE h =
            CreateFileW(native.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD err = GetLastError();
            if ((err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) &&
                mode != OpenMode::kCreateNew) {
                return Status::Error(ErrorNumber::kFileNotFound, path);
            }
            if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) return InUse(path);
            if (err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT) {
                return Status::Error(mode == OpenMode::kReadOnly ? ErrorNumber::kPermissionDenied
                                                                 : ErrorNumber::kCannotOpenFile,
                                     ErrorText("cannot open", path, err));
            }
            return Status::Error(ErrorNumber::kCannotOpenFile, ErrorText("cannot open", path, err));
        }
        auto handle = std::make_shared<Handle>(h);
        if (mode != OpenMode::kReadOnly) {
            std::erase_if(writers_, [](const auto& entry) { return entry.second.expired(); });
            writers_[key] = handle;
        }
        return std::unique_ptr<RandomAccessFile>(new Win32File(std::move(handle), path));
    }

    bool Exists(const std::string& path) override {
        return GetFileAttributesW(NativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    Status Remove(const std::string& path) override {
        if (!DeleteFileW(NativePath(path).c_str())) {
            DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
                return Status::Error(ErrorNumber::kFileNotFound, path);
            }
            if (err == ERROR_SHARING_VIOLATION) return InUse(path);
            return Status::IoError(ErrorText("cannot remove", path, err));
        }
        return Status::OK();
    }

    // Replaces an existing target, as rename(2) does.
    Status Rename(const std::string& from, const std::string& to) override {
        if (!MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
                return Status::Error(ErrorNumber::kFileNotFound, from);
            }
            if (err == ERROR_SHARING_VIOLATION) return InUse(to);
            return Status::IoError(ErrorText("cannot rename", from, err));
        }
        return Status::OK();
    }

 private:
    std::mutex writers_mutex_;
    std::map<std::wstring, std::weak_ptr<Handle>> writers_;
};

}  // namespace

FileSystem& DefaultFileSystem() {
    static Win32FileSystem fs;
    return fs;
}

}  // namespace jet
