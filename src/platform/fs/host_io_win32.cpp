// Whole-file reads and atomic replacement over the wide Win32 API. The replacement is a temporary
// file in the target's folder moved over the target with MoveFileExW(MOVEFILE_REPLACE_EXISTING), so
// a reader sees the old file or the new one; a target that already holds data is flushed first. In a
// staging folder nothing is flushed (the move-in flushes the whole folder) and a new file is written
// where it goes.
#include <windows.h>

#include <vector>

#include "platform/error.h"
#include "platform/fs/commit_seam.h"
#include "platform/fs/host_io.h"
#include "platform/fs/native_path.h"
#include "platform/fs/staged_writes.h"

namespace platform::fs {

namespace {

// Read-only is left out, so neither a replacement nor a copy passes it on: a source marked
// read-only and hidden yields a file that is only hidden.
constexpr DWORD kKeptBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Owns one file handle and closes it on scope exit, so the throws below need no cleanup of their
// own. INVALID_HANDLE_VALUE stands for empty, which lets a CreateFileW result go straight in and
// be tested with ok(). Copying is deleted because two owners would close the same handle twice.
class Handle {
 public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    void Reset(HANDLE h) {
        Close();
        h_ = h;
    }
    // Reports a failed close, which the replacement must know about before it moves the file. The
    // handle is emptied either way, so a second call, from the destructor or an error path, does
    // nothing and returns true.
    bool Close() {
        if (h_ == INVALID_HANDLE_VALUE) return true;
        bool closed = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return closed;
    }

 private:
    HANDLE h_;
};

// Writes all of `data`; 0 or the error of the failed write.
DWORD WriteAll(HANDLE h, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        // WriteFile takes a 32-bit count, so a larger size is split: 2.5 GiB goes out as 1, 1 and
        // 0.5 GiB.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        if (!WriteFile(h, data + done, chunk, &n, nullptr)) return GetLastError();
        done += n;
    }
    return 0;
}

// "<folder>\.<name>.ovs-<n>" beside `target`, created new and open for writing.
std::wstring CreateTemporary(const std::wstring& target, Handle* out) {
    // The folder part keeps its slash; a bare name gives an empty folder, so the temporary lands
    // in the current directory, where the target is too.
    size_t slash = target.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    // The process id separates concurrent processes, and the tick count plus attempt separates
    // tries within one. For "a.txt", process 420 and tick 9000, the names are
    // ".a.txt.ovs-420-9000", then "-9001" if that is taken.
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        std::wstring temp = folder + L"." + name + L".ovs-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(GetTickCount() + attempt);
        // CREATE_NEW refuses a name already in use instead of opening that file, and share mode 0
        // keeps others out until the handle is closed.
        HANDLE h =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            out->Reset(h);
            return temp;
        }
        // Only a name collision is worth another number; an error such as denied access would just
        // repeat. The empty result then tells the caller to read GetLastError.
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return {};
}

// Writes the new file `target` in a staging folder where it stands (staged_writes.h). True when it
// was written; false, with nothing done, when the name is taken.
template <class Fill>
bool WriteNewStaged(const std::wstring& target, const std::string& windows_path, DWORD attributes,
                    Fill fill) {
    Handle file(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return false;
        throw Error::FromWindowsError(err, windows_path);
    }
    // A part written is removed: the name did not exist before.
    auto fail = [&](DWORD err) {
        file.Close();
        DeleteFileW(target.c_str());
        throw Error::FromWindowsError(err, windows_path);
    };
    if (DWORD err = fill(file.get())) fail(err);
    if (!file.Close()) fail(GetLastError());
    if (attributes != 0) SetFileAttributesW(target.c_str(), attributes);
    return true;
}

// Replaces `host` by what `fill` writes into the open temporary file (it returns 0 or an error).
template <class Fill>
void ReplaceAtomically(const std::string& host, const std::string& windows_path, DWORD attributes,
                       Fill fill) {
    std::wstring target = NativePath(host);
    size_t slash = target.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        DWORD folder = GetFileAttributesW(target.substr(0, slash + 1).c_str());
        if (folder == INVALID_FILE_ATTRIBUTES || (folder & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            throw Error::PathNotFound(windows_path);
        }
    }
    // A staged file is flushed with its whole folder before the move-in.
    const bool staged = IsStagedPath(host);
    if (staged && WriteNewStaged(target, windows_path, attributes, fill)) return;
    bool replacing = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    Handle file(INVALID_HANDLE_VALUE);
    std::wstring temp = CreateTemporary(target, &file);
    if (temp.empty()) throw Error::FromWindowsError(GetLastError(), windows_path);
    auto fail = [&](DWORD err) {
        file.Close();
        DeleteFileW(temp.c_str());
        throw Error::FromWindowsError(err, windows_path);
    };
    if (DWORD err = fill(file.get())) fail(err);
    // Only a file that already holds something needs the flush before the move (see host_io.h), and
    // not one in a staging folder.
    if (replacing && !staged && !FlushFileBuffers(file.get())) fail(GetLastError());
    if (!file.Close()) fail(GetLastError());
    if (attributes != 0) SetFileAttributesW(temp.c_str(), attributes);
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD err = GetLastError();
        DeleteFileW(temp.c_str());
        throw Error::FromWindowsError(err, windows_path);
    }
}

// An empty path (no file to take bits from) and a missing file both give 0.
DWORD KeptBitsOf(const std::string& host) {
    if (host.empty()) return 0;
    DWORD a = GetFileAttributesW(NativePath(host).c_str());
    return a == INVALID_FILE_ATTRIBUTES ? 0 : (a & kKeptBits);
}

}  // namespace

std::string ReadHostFile(const std::string& host, const std::string& windows_path) {
    Handle file(CreateFileW(NativePath(host).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) throw Error::FromWindowsError(GetLastError(), windows_path);
    std::string bytes;
    std::vector<char> buffer(65536);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
            throw Error::FromWindowsError(GetLastError(), windows_path);
        }
        // A successful read of zero bytes marks the end, so an empty file returns an empty string.
        if (n == 0) break;
        bytes.append(buffer.data(), n);
    }
    return bytes;
}

void WriteHostFileAtomic(const std::string& host, const std::string& bytes, mode_t /*mode*/,
                         const std::string& windows_path, const std::string& attributes_from) {
    // The bits are read before the replacement starts, so `attributes_from` may be the target
    // itself.
    ReplaceAtomically(host, windows_path, KeptBitsOf(attributes_from),
                      [&](HANDLE h) { return WriteAll(h, bytes.data(), bytes.size()); });
}

void WriteHostFileAtomicFrom(const std::string& host, const std::function<void(const ByteSink&)>& produce,
                             mode_t /*mode*/, const std::string& windows_path,
                             const std::string& attributes_from) {
    std::exception_ptr thrown;
    try {
        ReplaceAtomically(host, windows_path, KeptBitsOf(attributes_from), [&](HANDLE h) {
            return WriteInPieces(
                produce, [&](const char* data, size_t size) { return WriteAll(h, data, size); },
                static_cast<DWORD>(ERROR_WRITE_FAULT), thrown);
        });
    } catch (...) {
        if (thrown) std::rethrow_exception(thrown);
        throw;
    }
}

void CopyHostFileAtomic(const std::string& from, const std::string& to, mode_t /*mode*/,
                        const std::string& windows_from, const std::string& windows_to) {
    // The source is opened first: if that fails, no temporary has been created and the error names
    // the source path.
    Handle in(CreateFileW(NativePath(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.ok()) throw Error::FromWindowsError(GetLastError(), windows_from);
    ReplaceAtomically(to, windows_to, KeptBitsOf(from), [&](HANDLE out) -> DWORD {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
                return GetLastError();
            }
            if (n == 0) return 0;
            if (DWORD err = WriteAll(out, buffer.data(), n)) return err;
        }
    });
}

void SyncHostFiles(const std::vector<std::string>& files, const std::vector<std::string>& /*folders*/) {
    // NTFS keeps the folders' entries in its log, which a later write-through move (the registry's)
    // puts on disk with everything logged before it: only the files' bytes need flushing here.
    for (const std::string& file : files) {
        const std::wstring native = NativePath(file);
        Handle h(CreateFileW(native.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD err = h.ok() ? 0 : GetLastError();
        const DWORD attributes = err == ERROR_ACCESS_DENIED ? GetFileAttributesW(native.c_str()) : 0;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            // A flush needs write access, which a read-only file refuses: lifted for the flush.
            if (SetFileAttributesW(native.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
                h.Reset(CreateFileW(native.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                err = h.ok() ? 0 : GetLastError();
                if (err == 0 && !FlushFileBuffers(h.get())) err = GetLastError();
                h.Close();
                SetFileAttributesW(native.c_str(), attributes);
            }
        } else if (err == 0 && !FlushFileBuffers(h.get())) {
            err = GetLastError();
        }
        if (err != 0) throw Error::FromWindowsError(err, file);
        NoteSynced(file);
    }
}

int32_t ReadAttributeBits(const std::string& host) { return static_cast<int32_t>(KeptBitsOf(host)); }

void WriteAttributeBits(const std::string& host, int32_t bits) {
    std::wstring native = NativePath(host);
    DWORD a = GetFileAttributesW(native.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    // Read-only stays as it is on the file, while hidden, system and archive come from `bits`
    // alone: a read-only archive file given only hidden ends up read-only and hidden.
    DWORD wanted = (a & ~kKeptBits & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) |
                   (static_cast<DWORD>(bits) & kKeptBits);
    // FILE_ATTRIBUTE_NORMAL is how Windows spells "no attributes", and it is valid only on its
    // own.
    SetFileAttributesW(native.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted);
}

void CopyExtendedAttributes(const std::string& from_host, const std::string& to_host) {
    WriteAttributeBits(to_host, ReadAttributeBits(from_host));
}

mode_t CurrentUmask() { return 0; }

int CurrentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessRunning(int pid) {
    // Checked before the cast, which would turn a negative id into a large positive one.
    if (pid <= 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours
    DWORD code = 0;
    // A process object outlives its process while someone holds a handle to it, so opening it
    // proves little; the exit code tells whether it has ended.
    const bool running = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

}  // namespace platform::fs
