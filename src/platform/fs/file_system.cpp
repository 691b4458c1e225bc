// The path functions of the file system object, which work on Windows path text alone, and the drive
// and share maps: the same on every host. The host side is in file_system_posix.cpp and
// file_system_win32.cpp.
#include "platform/fs/file_system.h"

#include <filesystem>
#include <random>

#include "platform/error.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/host_io.h"
#include "platform/fs/windows_path.h"
#include "platform/text/case.h"

namespace platform::fs {

namespace {

std::filesystem::path FromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string ToUtf8(const std::filesystem::path& p) {
    std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

std::string ShareKey(const std::string& server, const std::string& share) {
    return text::FoldCase("\\\\" + server + "\\" + share);
}

std::string CurrentHostDirectory() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string("/") : ToUtf8(p);
}

std::string NormalHostDirectory(const std::string& dir) {
    std::filesystem::path p = FromUtf8(dir);
    // A path from the root ("/x", and on Windows "C:\x" or "\\server\share") stays where it is.
    if (!p.has_root_directory()) p = FromUtf8(CurrentHostDirectory()) / p;
    std::u8string u = p.lexically_normal().generic_u8string();
    std::string s(u.begin(), u.end());
    // No separator at the end, except the one of a root ("/", "C:/").
    while (s.size() > 1 && s.back() == '/' && s[s.size() - 2] != ':') s.pop_back();
    return s;
}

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

std::vector<std::string> PartsOf(const WindowsPath& p) {
    std::vector<std::string> parts{p.RootText()};
    parts.insert(parts.end(), p.components.begin(), p.components.end());
    return parts;
}

void FileSystem::WriteLines(const std::string& path, const std::vector<std::string>& lines) const {
    size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) bytes.append(line).append("\r\n");
    WriteBytes(path, bytes);
}

std::string FileSystem::ReadBytes(const std::string& path) const {
    if (!FileExists(path)) throw Error::FileNotFound(path);
    return ReadHostFile(HostPath(path), path);
}

void FileSystem::RedirectFolder(const std::string& windows_folder, const std::string& host_dir) {
    redirect_parts_.clear();
    redirect_host_.clear();
    if (host_dir.empty()) return;
    WindowsPath p = WindowsPath::Parse(windows_folder);
    if (!p.IsAbsolute()) return;
    redirect_parts_ = PartsOf(p);
    redirect_host_ = NormalHostDirectory(host_dir);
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

std::string FileSystem::GetTempName() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    static const char kHex[] = "0123456789ABCDEF";
    std::string name = "rad";
    for (int i = 0; i < 5; ++i) name += kHex[generator() % 16];
    return name + ".tmp";
}

}  // namespace platform::fs
