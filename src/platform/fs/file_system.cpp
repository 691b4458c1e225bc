#include "platform/fs/file_system.h"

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

std::string ShareKey(const std::string& server, const std::string& share) {
    return text::FoldCase("\\\\" + server + "\\" + share);
}

// The entry of `dir` named `name`, or one that differs only in case when the exact one is missing.
// Several such entries: the first in byte order, so the choice does not depend on the directory's order.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    std::string exact = JoinHost(dir, name);
    if (lstat(exact.c_str(), &st) == 0) return name;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(d)) {
        std::string candidate = e->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (text::EqualsCaseBlind(candidate, name) && (!best || candidate < *best)) best = candidate;
    }
    closedir(d);
    return best;
}

std::string CurrentHostDirectory() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string("/") : p.string();
}

std::string NormalHostDirectory(const std::string& dir) {
    std::filesystem::path p(dir);
    if (p.is_relative()) p = std::filesystem::path(CurrentHostDirectory()) / p;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool StatHost(const std::string& host, struct stat& st) { return stat(host.c_str(), &st) == 0; }

}  // namespace

void FileSystem::MapDrive(char letter, const std::string& host_dir) {
    char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    if (upper < 'A' || upper > 'Z') return;
    if (host_dir.empty()) {
        drives_.erase(upper);
        return;
    }
    drives_[upper] = NormalHostDirectory(host_dir);
}

void FileSystem::MapDrives(const std::string& setting) {
    size_t start = 0;
    while (start <= setting.size()) {
        size_t end = setting.find(';', start);
        if (end == std::string::npos) end = setting.size();
        std::string entry = setting.substr(start, end - start);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            std::string letter = entry.substr(0, eq);
            if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
            if (letter.size() == 1 && !entry.substr(eq + 1).empty())
                MapDrive(letter[0], entry.substr(eq + 1));
        }
        start = end + 1;
    }
}

void FileSystem::MapShare(const std::string& server_share, const std::string& host_dir) {
    WindowsPath p = WindowsPath::Parse(server_share);
    if (p.root != WindowsPath::Root::kShare || p.server.empty() || p.share.empty()) return;
    std::string key = ShareKey(p.server, p.share);
    if (host_dir.empty()) {
        shares_.erase(key);
        return;
    }
    shares_[key] = NormalHostDirectory(host_dir);
}

namespace {

// The root text and the components of a path, the form a redirect is compared in.
std::vector<std::string> PartsOf(const WindowsPath& p) {
    std::vector<std::string> parts{p.RootText()};
    parts.insert(parts.end(), p.components.begin(), p.components.end());
    return parts;
}

}  // namespace

void FileSystem::RedirectFolder(const std::string& windows_folder, const std::string& host_dir) {
    redirect_parts_.clear();
    redirect_host_.clear();
    if (host_dir.empty()) return;
    WindowsPath p = WindowsPath::Parse(windows_folder);
    if (!p.IsAbsolute()) return;
    redirect_parts_ = PartsOf(p);
    redirect_host_ = NormalHostDirectory(host_dir);
}

std::optional<std::string> FileSystem::ToHost(const std::string& windows_path) const {
    if (windows_path.find('\0') != std::string::npos) return std::nullopt;
    WindowsPath p = WindowsPath::Parse(windows_path);
    std::string host;
    size_t skip = 0;  // components already accounted for by the redirect
    if (!redirect_parts_.empty() && p.IsAbsolute()) {
        std::vector<std::string> parts = PartsOf(p);
        bool below = parts.size() >= redirect_parts_.size() &&
                     std::equal(redirect_parts_.begin(), redirect_parts_.end(), parts.begin(),
                                [](const std::string& a, const std::string& b) { return text::EqualsCaseBlind(a, b); });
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

std::string FileSystem::GetDriveName(const std::string& path) {
    WindowsPath p = WindowsPath::Parse(path);
    return p.IsAbsolute() ? p.RootText() : std::string();
}

std::string FileSystem::GetParentFolderName(const std::string& path) {
    WindowsPath p = WindowsPath::Parse(path);
    if (p.components.empty()) return "";
    p.components.pop_back();
    std::string out = p.ToString();
    if (p.root == WindowsPath::Root::kDrive && p.components.empty()) out.pop_back();
    return out;
}

std::string FileSystem::GetFileName(const std::string& path) {
    WindowsPath p = WindowsPath::Parse(path);
    return p.components.empty() || p.components.back() == ".." ? std::string() : p.components.back();
}

std::string FileSystem::GetBaseName(const std::string& path) {
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileSystem::GetExtensionName(const std::string& path) {
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileSystem::BuildPath(const std::string& folder, const std::string& name) {
    WindowsPath p = WindowsPath::Parse(folder);
    WindowsPath n = WindowsPath::Parse(name);
    // The name's own components only: a drive or share in it cannot move the result elsewhere.
    WindowsPath base = p;
    base.components.clear();
    base.Append(p.components);
    size_t floor = base.root == WindowsPath::Root::kNone ? base.components.size() : 0;
    for (const std::string& c : n.components) {
        if (c == "..") {
            if (base.components.size() > floor) base.components.pop_back();
            continue;
        }
        base.components.push_back(c);
    }
    return base.ToString();
}

std::string FileSystem::AbsolutePath(const std::string& path, const std::string& base) {
    WindowsPath p = WindowsPath::Parse(path);
    if (p.IsAbsolute()) return p.ToString();
    WindowsPath b = WindowsPath::Parse(base);
    if (p.root == WindowsPath::Root::kCurrentDrive) b.components.clear();
    b.Append(p.components);
    return b.ToString();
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
    if (unlink(host.c_str()) != 0) throw Error::FromErrno(errno, path);
}

void FileSystem::CreateFolder(const std::string& path) const {
    std::string host = HostPath(path);
    struct stat st;
    if (lstat(host.c_str(), &st) == 0) throw Error::FileExists(path);
    std::string parent = std::filesystem::path(host).parent_path().string();
    if (!StatHost(parent, st) || !S_ISDIR(st.st_mode)) throw Error::PathNotFound(path);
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
    mode = (attributes & kReadOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (chmod(host.c_str(), mode) != 0) throw Error::FromErrno(errno, path);
    WriteAttributeBits(host, attributes & (kHidden | kSystem | kArchive));
}

std::string FileSystem::GetTempName() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    static const char kHex[] = "0123456789ABCDEF";
    std::string name = "rad";
    for (int i = 0; i < 5; ++i) name += kHex[generator() % 16];
    return name + ".tmp";
}

std::vector<std::string> FileSystem::ReadLines(const std::string& path) const {
    std::string host = HostPath(path);
    struct stat st;
    if (!StatHost(host, st) || !S_ISREG(st.st_mode)) throw Error::FileNotFound(path);
    return text::SplitLines(ReadHostFile(host, path));
}

void FileSystem::WriteLines(const std::string& path, const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    WriteBytes(path, bytes);
}

void FileSystem::WriteBytes(const std::string& path, const std::string& bytes) const {
    std::string host = HostPath(path);
    struct stat st;
    mode_t mode = 0666 & ~CurrentUmask();
    bool existed = StatHost(host, st);
    if (existed) {
        if (!S_ISREG(st.st_mode)) throw Error::PermissionDenied(path);
        if ((st.st_mode & S_IWUSR) == 0) throw Error::PermissionDenied(path);
        mode = st.st_mode & 07777;
    }
    WriteHostFileAtomic(host, bytes, mode, path, existed ? host : std::string());
}

FileSystem& FileSystem::Instance() {
    static FileSystem* instance = [] {
        auto* fs = new FileSystem();
        if (const char* drives = std::getenv("OVS_DRIVES")) fs->MapDrives(drives);
        return fs;
    }();
    return *instance;
}

}  // namespace platform::fs
