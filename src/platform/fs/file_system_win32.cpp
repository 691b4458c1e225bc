// The host side of the file system object on Windows: the Windows paths are the host's own (no
// drive or share map), and every call goes to the wide API, so names keep their Unicode letters.
#include <windows.h>
// The file system object has members of these names.
#undef CopyFile
#undef DeleteFile

#include <algorithm>

#include "platform/error.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_io.h"
#include "platform/fs/native_path.h"
#include "platform/fs/windows_path.h"
#include "platform/text/case.h"
#include "platform/text/lines.h"
#include "platform/text/unicode.h"

namespace platform::fs {

namespace {

constexpr DWORD kMissing = INVALID_FILE_ATTRIBUTES;

DWORD AttributesOf(const std::string& host) { return GetFileAttributesW(NativePath(host).c_str()); }
bool IsFolder(DWORD a) { return a != kMissing && (a & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsFile(DWORD a) { return a != kMissing && (a & FILE_ATTRIBUTE_DIRECTORY) == 0; }

// The same file under both names: the volume and the file index, not the names, decide (st_ino,
// which the POSIX side compares, is always 0 here).
bool SameFile(const std::string& a, const std::string& b) {
    auto info = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* out) {
        HANDLE h =
            CreateFileW(NativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool ok = GetFileInformationByHandle(h, out) != 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return info(a, &x) && info(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// The root of drive `letter` ("C:\") can be read: a volume is in it (not an empty card reader or a
// disconnected network drive). Never asks the user to insert a disk.
bool DriveReady(char letter) {
    wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    UINT type = GetDriveTypeW(root);
    bool ready = type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR && GetFileAttributesW(root) != kMissing;
    SetErrorMode(previous);
    return ready;
}

// The label of the volume in drive `letter`, "" when it has none or none is ready.
std::string VolumeLabel(char letter) {
    if (!DriveReady(letter)) return {};
    wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    wchar_t label[MAX_PATH + 1] = {};
    BOOL ok = GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
    SetErrorMode(previous);
    return ok ? Narrow(label) : std::string();
}

// The name of the entry `name` of folder `dir` as the disk spells it, nullopt when there is none.
std::optional<std::string> NameOnDisk(const std::string& dir, const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) return std::nullopt;
    std::string path = dir;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(NativePath(path + name).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(find);
    return Narrow(entry.cFileName);
}

std::vector<std::string> ListHost(const std::string& host, const std::string& path, bool folders) {
    if (!IsFolder(AttributesOf(host))) throw Error::PathNotFound(path);
    std::string pattern = host;
    if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(NativePath(pattern + "*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    std::vector<std::string> names;
    if (find == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return names;
        throw Error::FromWindowsError(err, path);
    }
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder == folders) names.push_back(Narrow(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int r = text::CompareCaseBlind(a, b);
        return r != 0 ? r < 0 : a < b;
    });
    return names;
}

}  // namespace

FileSystem::FileSystem() = default;

// The machine's drives with their labels; a mapped letter shows its host directory instead.
std::map<char, std::string> FileSystem::drives() const {
    std::map<char, std::string> out = drives_;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        char letter = static_cast<char>('A' + i);
        if ((mask & (1u << i)) != 0 && out.count(letter) == 0) out[letter] = VolumeLabel(letter);
    }
    return out;
}

// The redirected folder, or a mapped drive or share, puts its host directory in front of the
// components below it; any other path is the host's own.
std::optional<std::string> FileSystem::ToHost(const std::string& windows_path) const {
    if (windows_path.find('\0') != std::string::npos) return std::nullopt;
    WindowsPath p = WindowsPath::Parse(windows_path);
    if (!p.IsAbsolute() || (p.root == WindowsPath::Root::kShare && (p.server.empty() || p.share.empty()))) {
        return std::nullopt;
    }
    const std::string* base = nullptr;
    size_t skip = 0;  // components the base stands for
    if (!redirect_parts_.empty()) {
        std::vector<std::string> parts = PartsOf(p);
        if (parts.size() >= redirect_parts_.size() &&
            std::equal(
                redirect_parts_.begin(), redirect_parts_.end(), parts.begin(),
                [](const std::string& a, const std::string& b) { return text::EqualsCaseBlind(a, b); })) {
            base = &redirect_host_;
            skip = redirect_parts_.size() - 1;
        }
    }
    if (base != nullptr) {
        // the redirect wins over the maps
    } else if (p.root == WindowsPath::Root::kDrive) {
        auto it = drives_.find(p.drive[0]);
        if (it != drives_.end()) base = &it->second;
    } else {
        auto it = shares_.find(ShareKey(p.server, p.share));
        if (it != shares_.end()) base = &it->second;
    }
    const std::string root = p.RootText() + "\\";
    if (base == nullptr) base = &root;
    // Names that exist come back as the disk spells them, as on Linux, so a caller that keeps a
    // name (a backup of a replaced file, say) keeps its letter case.
    std::string host = *base;
    std::replace(host.begin(), host.end(), '/', '\\');  // a mapped folder is kept with "/"
    bool looking = true;                                // once a level is missing, nothing below it can exist
    for (size_t i = skip; i < p.components.size(); ++i) {
        const std::string& name = p.components[i];
        std::optional<std::string> found = looking ? NameOnDisk(host, name) : std::nullopt;
        looking = found.has_value();
        if (host.back() != '\\' && host.back() != '/') host += '\\';
        host += found.value_or(name);
    }
    return host;
}

std::optional<std::string> FileSystem::Resolve(const std::string& windows_path) const {
    WindowsPath p = WindowsPath::Parse(windows_path);
    if (p.IsAbsolute()) return ToHost(windows_path);
    std::string cwd = ToWindows(CurrentHostDirectory()).value_or(CurrentHostDirectory());
    if (p.root == WindowsPath::Root::kCurrentDrive) return ToHost(GetDriveName(cwd) + windows_path);
    return ToHost(AbsolutePath(windows_path, cwd));
}

std::string FileSystem::HostPath(const std::string& windows_path) const {
    std::optional<std::string> host = Resolve(windows_path);
    if (!host) throw Error::PathNotFound(windows_path);
    return *host;
}

// Below a mapped drive (the longest mapping wins), the path on that drive; else the full host path.
std::optional<std::string> FileSystem::ToWindows(const std::string& host_path) const {
    std::string host = NormalHostDirectory(host_path);
    const std::pair<const char, std::string>* best = nullptr;
    for (const auto& drive : drives_) {
        std::string base = NormalHostDirectory(drive.second);
        bool inside = text::EqualsCaseBlind(host, base) ||
                      (host.size() > base.size() &&
                       text::EqualsCaseBlind(host.substr(0, base.size()), base) && host[base.size()] == '/');
        if (inside && (best == nullptr || drive.second.size() > best->second.size())) best = &drive;
    }
    if (best == nullptr) {
        std::wstring wide = Widen(host_path);
        DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        std::wstring full(n, L'\0');
        full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
        return WindowsPath::Parse(Narrow(full)).ToString();
    }
    std::string rest = host.substr(std::min(host.size(), NormalHostDirectory(best->second).size() + 1));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, best->first) + ":\\" + rest;
}

bool FileSystem::FileExists(const std::string& path) const {
    std::optional<std::string> host = Resolve(path);
    return host && IsFile(AttributesOf(*host));
}

bool FileSystem::FolderExists(const std::string& path) const {
    std::optional<std::string> host = Resolve(path);
    return host && IsFolder(AttributesOf(*host));
}

bool FileSystem::DriveExists(const std::string& drive) const {
    WindowsPath p = WindowsPath::Parse(drive);
    if (!p.components.empty() || !p.IsAbsolute()) return false;
    if (p.root == WindowsPath::Root::kDrive && drives_.count(p.drive[0]) == 0) {
        return DriveReady(p.drive[0]);
    }
    return FolderExists(p.RootText() + "\\");
}

void FileSystem::CopyFile(const std::string& source, const std::string& target, bool overwrite) const {
    std::string from = HostPath(source);
    if (!IsFile(AttributesOf(from))) throw Error::FileNotFound(source);
    std::string to_windows = target;
    if (!target.empty() && IsSeparator(target.back())) to_windows = BuildPath(target, GetFileName(source));
    std::string to = HostPath(to_windows);
    DWORD existing = AttributesOf(to);
    if (existing != kMissing) {
        if (IsFolder(existing)) throw Error::PermissionDenied(to_windows);
        if (!overwrite) throw Error::FileExists(to_windows);
        if ((existing & FILE_ATTRIBUTE_READONLY) != 0) throw Error::PermissionDenied(to_windows);
        if (SameFile(from, to)) return;  // a file copied onto itself
    }
    // The copy is writable and keeps the source's hidden/system/archive bits.
    CopyHostFileAtomic(from, to, 0, source, to_windows);
}

void FileSystem::DeleteFile(const std::string& path, bool force) const {
    std::string host = HostPath(path);
    DWORD a = AttributesOf(host);
    if (!IsFile(a)) throw Error::FileNotFound(path);
    std::wstring native = NativePath(host);
    if ((a & FILE_ATTRIBUTE_READONLY) != 0) {
        if (!force) throw Error::PermissionDenied(path);
        // Windows deletes no read-only file: the attribute goes first.
        if (!SetFileAttributesW(native.c_str(), a & ~FILE_ATTRIBUTE_READONLY)) {
            throw Error::FromWindowsError(GetLastError(), path);
        }
    }
    if (!DeleteFileW(native.c_str())) {
        DWORD err = GetLastError();
        if ((a & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(native.c_str(), a);
        throw Error::FromWindowsError(err, path);
    }
}

void FileSystem::CreateFolder(const std::string& path) const {
    std::string host = HostPath(path);
    if (AttributesOf(host) != kMissing) throw Error::FileExists(path);
    std::string parent = GetParentFolderName(host);
    if (!parent.empty() && !IsFolder(AttributesOf(parent.size() == 2 ? parent + "\\" : parent))) {
        throw Error::PathNotFound(path);
    }
    if (!CreateDirectoryW(NativePath(host).c_str(), nullptr))
        throw Error::FromWindowsError(GetLastError(), path);
}

std::vector<std::string> FileSystem::SubFolders(const std::string& path) const {
    return ListHost(HostPath(path), path, true);
}

std::vector<std::string> FileSystem::Files(const std::string& path) const {
    return ListHost(HostPath(path), path, false);
}

int32_t FileSystem::GetAttributes(const std::string& path) const {
    DWORD a = AttributesOf(HostPath(path));
    if (a == kMissing) throw Error::FileNotFound(path);
    // The platform's bits are the file system's own.
    return static_cast<int32_t>(a & (kReadOnly | kHidden | kSystem | kDirectory | kArchive));
}

void FileSystem::SetAttributes(const std::string& path, int32_t attributes) const {
    std::string host = HostPath(path);
    if (AttributesOf(host) == kMissing) throw Error::FileNotFound(path);
    DWORD bits = static_cast<DWORD>(attributes) & (kReadOnly | kHidden | kSystem | kArchive);
    if (!SetFileAttributesW(NativePath(host).c_str(), bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits)) {
        throw Error::FromWindowsError(GetLastError(), path);
    }
}

std::vector<std::string> FileSystem::ReadLines(const std::string& path) const {
    std::string host = HostPath(path);
    if (!IsFile(AttributesOf(host))) throw Error::FileNotFound(path);
    return text::SplitLines(ReadHostFile(host, path));
}

void FileSystem::WriteBytes(const std::string& path, const std::string& bytes) const {
    std::string host = HostPath(path);
    DWORD a = AttributesOf(host);
    bool existed = a != kMissing;
    if (existed && (IsFolder(a) || (a & FILE_ATTRIBUTE_READONLY) != 0)) throw Error::PermissionDenied(path);
    WriteHostFileAtomic(host, bytes, 0, path, existed ? host : std::string());
}

void FileSystem::WriteBytesFrom(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce) const {
    std::string host = HostPath(path);
    DWORD a = AttributesOf(host);
    bool existed = a != kMissing;
    if (existed && (IsFolder(a) || (a & FILE_ATTRIBUTE_READONLY) != 0)) throw Error::PermissionDenied(path);
    WriteHostFileAtomicFrom(host, produce, 0, path, existed ? host : std::string());
}

FileSystem& FileSystem::Instance() {
    static FileSystem* instance = new FileSystem();
    return *instance;
}

size_t HostNameLength(const std::string& utf8_name) { return text::Utf8ToUtf16(utf8_name).size(); }

}  // namespace platform::fs
