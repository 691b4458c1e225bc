#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/error.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/file_system.h"
#include "platform/fs/folder_names.h"
#include "platform/fs/host_io.h"
#include "platform/fs/windows_path.h"
#include "platform/text/case.h"
#include "platform/text/lines.h"

namespace platform::fs {

namespace {

std::string JoinHost(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The entry of `dir` named `name`, or one that differs only in case when the exact one is missing.
// Several such entries: the first in byte order, so the choice does not depend on the directory's order.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    std::string exact = JoinHost(dir, name);
    if (lstat(exact.c_str(), &st) == 0) return name;
    return FindCaseBlind(dir, name);
}

// What the last ToHost of this thread found of the path it returned, where that settles what a
// stat() of it would give: the path is missing (its lstat() failed), or it is no link and lstat()
// gave its status. Taken by the StatHost right after, so a file is not asked for twice in a row.
struct Look {
    bool known = false;
    bool exists = false;
    std::string host;
    struct stat st;
};
thread_local Look last_look;

void NoteLook(const std::string& host, const struct stat* st) {
    last_look.known = st == nullptr || !S_ISLNK(st->st_mode);
    if (!last_look.known) return;
    last_look.exists = st != nullptr;
    if (st != nullptr) last_look.st = *st;
    last_look.host = host;
}

bool StatHost(const std::string& host, struct stat& st) {
    if (last_look.known && last_look.host == host) {
        last_look.known = false;
        if (last_look.exists) st = last_look.st;
        return last_look.exists;
    }
    last_look.known = false;
    return stat(host.c_str(), &st) == 0;
}

}  // namespace

FileSystem::FileSystem() : drives_{{'Z', "/"}} {}

std::map<char, std::string> FileSystem::drives() const { return drives_; }

std::optional<std::string> FileSystem::ToHost(const std::string& windows_path) const {
    last_look.known = false;
    if (windows_path.find('\0') != std::string::npos) return std::nullopt;
    WindowsPath p = WindowsPath::Parse(windows_path);
    std::string host;
    size_t skip = 0;  // components already accounted for by the redirect
    if (!redirect_parts_.empty() && p.IsAbsolute()) {
        std::vector<std::string> parts = PartsOf(p);
        bool below = parts.size() >= redirect_parts_.size() &&
                     std::equal(redirect_parts_.begin(), redirect_parts_.end(), parts.begin(),
                                [](const std::string& a, const std::string& b) {
                                    return text::EqualsCaseBlind(a, b);
                                });
        if (below) {
            host = redirect_host_;
            skip = redirect_parts_.size() - 1;
        }
    }
    if (!host.empty()) {
        // The redirected folder stands in for the drive or share and every level down to it.
    } else if (p.root == WindowsPath::Root::kDrive && drives_.count(p.drive[0]) != 0) {
        host = drives_.at(p.drive[0]);
    } else if (p.root == WindowsPath::Root::kShare && !p.server.empty() && !p.share.empty() &&
               shares_.count(ShareKey(p.server, p.share)) != 0) {
        host = shares_.at(ShareKey(p.server, p.share));
    } else {
        return std::nullopt;
    }
    // Where the exact path exists every level of it does, and each level's exact name is the one a
    // walk down the levels would take: one look instead of one per level. Where only the last level
    // is missing (a file about to be written), the walk would come to the same folder; else it goes
    // down level by level.
    if (p.components.size() > skip) {
        std::string parent = host;
        for (size_t i = skip; i + 1 < p.components.size(); ++i) parent = JoinHost(parent, p.components[i]);
        const std::string exact = JoinHost(parent, p.components.back());
        struct stat st;
        if (lstat(exact.c_str(), &st) == 0) {
            NoteLook(exact, &st);
            return exact;
        }
        const bool missing = errno == ENOENT;
        // The exact last name was just found missing: only a spelling in another case is left.
        if (p.components.size() - skip > 1 && stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::optional<std::string> other = FindCaseBlind(parent, p.components.back(), st);
            if (other) return JoinHost(parent, *other);
            if (missing) NoteLook(exact, nullptr);
            return exact;
        }
    }
    bool looking = true;  // once a level is missing, nothing below it can exist
    for (size_t i = skip; i < p.components.size(); ++i) {
        const std::string& name = p.components[i];
        if (looking) {
            std::optional<std::string> found = FindEntry(host, name);
            if (found) {
                host = JoinHost(host, *found);
                continue;
            }
            looking = false;
        }
        host = JoinHost(host, name);
    }
    return host;
}

std::optional<std::string> FileSystem::Resolve(const std::string& windows_path) const {
    WindowsPath p = WindowsPath::Parse(windows_path);
    if (p.IsAbsolute()) return ToHost(windows_path);
    std::optional<std::string> cwd = ToWindows(CurrentHostDirectory());
    if (!cwd) return std::nullopt;
    if (p.root == WindowsPath::Root::kCurrentDrive) return ToHost(GetDriveName(*cwd) + windows_path);
    return ToHost(AbsolutePath(windows_path, *cwd));
}

std::string FileSystem::HostPath(const std::string& windows_path) const {
    std::optional<std::string> host = Resolve(windows_path);
    if (!host) throw Error::PathNotFound(windows_path);
    return *host;
}

std::optional<std::string> FileSystem::ToWindows(const std::string& host_path) const {
    std::string host = NormalHostDirectory(host_path);
    const std::pair<const char, std::string>* best = nullptr;
    for (const auto& drive : drives_) {
        const std::string& base = drive.second;
        bool inside = base == "/" || host == base ||
                      (host.size() > base.size() && host.compare(0, base.size(), base) == 0 &&
                       host[base.size()] == '/');
        if (inside && (best == nullptr || base.size() > best->second.size())) best = &drive;
    }
    if (best == nullptr) return std::nullopt;
    std::string rest =
        best->second == "/" ? host.substr(1) : host.substr(std::min(host.size(), best->second.size() + 1));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, best->first) + ":\\" + rest;
}

bool FileSystem::FileExists(const std::string& path) const {
    std::optional<std::string> host = Resolve(path);
    struct stat st;
    return host && StatHost(*host, st) && S_ISREG(st.st_mode);
}

bool FileSystem::FolderExists(const std::string& path) const {
    std::optional<std::string> host = Resolve(path);
    struct stat st;
    return host && StatHost(*host, st) && S_ISDIR(st.st_mode);
}

bool FileSystem::DriveExists(const std::string& drive) const {
    WindowsPath p = WindowsPath::Parse(drive);
    if (!p.components.empty() || !p.IsAbsolute()) return false;
    return FolderExists(p.RootText() + "\\");
}

void FileSystem::CopyFile(const std::string& source, const std::string& target, bool overwrite) const {
    std::string from = HostPath(source);
    struct stat src;
    if (!StatHost(from, src) || !S_ISREG(src.st_mode)) throw Error::FileNotFound(source);
    std::string to_windows = target;
    if (!target.empty() && IsSeparator(target.back())) to_windows = BuildPath(target, GetFileName(source));
    std::string to = HostPath(to_windows);
    struct stat dst;
    if (StatHost(to, dst)) {
        if (S_ISDIR(dst.st_mode)) throw Error::PermissionDenied(to_windows);
        if (!overwrite) throw Error::FileExists(to_windows);
        if ((dst.st_mode & S_IWUSR) == 0) throw Error::PermissionDenied(to_windows);
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return;  // a file copied onto itself
    }
    // The copy keeps the source's permissions but is writable, and its hidden/system bits.
    CopyHostFileAtomic(from, to, (src.st_mode & 07777) | S_IWUSR, source, to_windows);
}

void FileSystem::DeleteFile(const std::string& path, bool force) const {
    std::string host = HostPath(path);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) throw Error::FileNotFound(path);
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0 && !force) throw Error::PermissionDenied(path);
    last_look.known = false;  // what the look saw is gone
    if (unlink(host.c_str()) != 0) throw Error::FromErrno(errno, path);
}

void FileSystem::CreateFolder(const std::string& path) const {
    std::string host = HostPath(path);
    struct stat st;
    if (lstat(host.c_str(), &st) == 0) throw Error::FileExists(path);
    std::string parent = std::filesystem::path(host).parent_path().string();
    if (!StatHost(parent, st) || !S_ISDIR(st.st_mode)) throw Error::PathNotFound(path);
    last_look.known = false;
    if (mkdir(host.c_str(), 0777) != 0) throw Error::FromErrno(errno, path);
}

namespace {

std::vector<std::string> ListHost(const std::string& host, const std::string& path, bool folders) {
    struct stat st;
    if (!StatHost(host, st) || !S_ISDIR(st.st_mode)) throw Error::PathNotFound(path);
    DIR* d = opendir(host.c_str());
    if (d == nullptr) throw Error::FromErrno(errno, path);
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat entry;
        if (!StatHost(JoinHost(host, name), entry)) continue;
        if (folders ? S_ISDIR(entry.st_mode) : S_ISREG(entry.st_mode)) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int r = text::CompareCaseBlind(a, b);
        return r != 0 ? r < 0 : a < b;
    });
    return names;
}

}  // namespace

std::vector<std::string> FileSystem::SubFolders(const std::string& path) const {
    return ListHost(HostPath(path), path, true);
}

std::vector<std::string> FileSystem::Files(const std::string& path) const {
    return ListHost(HostPath(path), path, false);
}

int32_t FileSystem::GetAttributes(const std::string& path) const {
    std::string host = HostPath(path);
    struct stat st;
    if (!StatHost(host, st)) throw Error::FileNotFound(path);
    int32_t attributes = ReadAttributeBits(host) & (kHidden | kSystem | kArchive);
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kReadOnly;
    if (S_ISDIR(st.st_mode)) attributes |= kDirectory;
    return attributes;
}

void FileSystem::SetAttributes(const std::string& path, int32_t attributes) const {
    std::string host = HostPath(path);
    struct stat st;
    if (!StatHost(host, st)) throw Error::FileNotFound(path);
    mode_t mode = st.st_mode & 07777;
    // Read-only takes every write bit away; clearing it gives the owner's back (the others stay as the
    // host's umask left them when the file was made).
    const mode_t now = mode;
    mode = (attributes & kReadOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (mode != now && chmod(host.c_str(), mode) != 0) throw Error::FromErrno(errno, path);
    WriteAttributeBits(host, attributes & (kHidden | kSystem | kArchive));
}

std::vector<std::string> FileSystem::ReadLines(const std::string& path) const {
    std::string host = HostPath(path);
    struct stat st;
    if (!StatHost(host, st) || !S_ISREG(st.st_mode)) throw Error::FileNotFound(path);
    return text::SplitLines(ReadHostFile(host, path));
}

namespace {

// The mode a replaced file keeps (a new one gets the umask's); a folder or a file without write
// permission is refused.
mode_t ReplacementMode(const std::string& host, const std::string& path, bool& existed) {
    struct stat st;
    existed = StatHost(host, st);
    if (!existed) return 0666 & ~CurrentUmask();
    if (!S_ISREG(st.st_mode)) throw Error::PermissionDenied(path);
    if ((st.st_mode & S_IWUSR) == 0) throw Error::PermissionDenied(path);
    return st.st_mode & 07777;
}

}  // namespace

void FileSystem::WriteBytes(const std::string& path, const std::string& bytes) const {
    std::string host = HostPath(path);
    bool existed = false;
    const mode_t mode = ReplacementMode(host, path, existed);
    WriteHostFileAtomic(host, bytes, mode, path, existed ? host : std::string());
}

void FileSystem::WriteBytesFrom(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce) const {
    std::string host = HostPath(path);
    bool existed = false;
    const mode_t mode = ReplacementMode(host, path, existed);
    WriteHostFileAtomicFrom(host, produce, mode, path, existed ? host : std::string());
}

FileSystem& FileSystem::Instance() {
    static FileSystem* instance = [] {
        auto* fs = new FileSystem();
        if (const char* drives = std::getenv("OVS_DRIVES")) fs->MapDrives(drives);
        return fs;
    }();
    return *instance;
}

size_t HostNameLength(const std::string& utf8_name) { return utf8_name.size(); }  // NAME_MAX counts bytes

}  // namespace platform::fs
