// platform/fs/file_system.h
// The file system object of the platform, over the host: every path given and returned is a Windows
// path ("C:\Projekte\Anlage", "..\Gemeinsam\FStart.frm", "\\Server\Freigabe\x").
// On Windows these are the host's own paths, passed to the wide API as they are: no drive or share is
// mapped unless MapDrive or MapShare says so (tests and --drive do), names ignore case because the
// file system does, attributes are the files' own, and drives() lists the machine's drives. On Linux
// a drive map turns "L:" into a host directory (by default "Z:" is the host root "/"), a share map
// turns "\\server\share" into one. Both "\" and "/" separate components; "." and ".." are resolved on the
// Windows path, so a name can never climb out of the directory it is joined to. When the exact name does not
// exist on the host, a name that differs only in case is used (the files came from a file system that ignores
// case). Failures raise platform::Error with the platform's numbers (53, 70, 76, 58, 61, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// Attribute bits as the platform reports them.
enum Attributes : int32_t {
    kNormal = 0,
    kReadOnly = 1,
    kHidden = 2,
    kSystem = 4,
    kDirectory = 16,
    kArchive = 32
};

class FileSystem {
 public:
    FileSystem();
    // Drive letters ("C", upper case) to host directories; on Linux "Z" -> "/" unless replaced. A relative
    // host directory is taken against the current directory; an empty one removes the drive.
    void MapDrive(char letter, const std::string& host_dir);
    // Several drives from a setting "C=/dir;D=/dir2" ("C:=/dir" too); entries that do not parse are
    // skipped. Instance() applies the environment variable OVS_DRIVES this way.
    void MapDrives(const std::string& setting);
    // "\\server\share" (case-blind) to a host directory.
    void MapShare(const std::string& server_share, const std::string& host_dir);
    // The mapped drives and their host directories; on Windows, when none is mapped, the machine's
    // drives and the labels of the volumes in them ("" when none is ready).
    std::map<char, std::string> drives() const;
    // Sends the Windows folder `windows_folder` and everything below it to the host directory
    // `host_dir` instead of where the drive or share map puts it (a run builds a project in a staging
    // folder under the project's own path this way). One redirect at a time; an empty `host_dir`
    // ends it.
    void RedirectFolder(const std::string& windows_folder, const std::string& host_dir);

    // The host path for a Windows path, or nullopt when it names no mapped drive or share or is not
    // absolute. Existing components are matched without regard to case when the exact one is missing.
    std::optional<std::string> ToHost(const std::string& windows_path) const;
    // The host path for any Windows path: a relative one ("Projekte\Anlage") or one rooted on the current
    // drive ("\Projekte") is taken against the Windows form of the current directory.
    std::optional<std::string> Resolve(const std::string& windows_path) const;
    // The Windows path for a host path below a mapped drive (the longest mapping wins).
    std::optional<std::string> ToWindows(const std::string& host_path) const;

    bool FileExists(const std::string& path) const;
    bool FolderExists(const std::string& path) const;
    // "C:", "C:\", "\\server\share": mapped and its host directory exists.
    bool DriveExists(const std::string& drive) const;
    // "C:" of "C:\x\y"; "\\server\share" of "\\server\share\x"; "" for a relative path.
    static std::string GetDriveName(const std::string& path);
    static std::string GetParentFolderName(const std::string& path);  // without trailing backslash
    static std::string GetFileName(const std::string& path);          // last component
    static std::string GetBaseName(const std::string& path);          // last component without extension
    static std::string GetExtensionName(const std::string& path);     // without the dot
    // Joins with one backslash; `name` may not climb above `folder` ("..\" components are dropped
    // against the folder, never past its drive).
    static std::string BuildPath(const std::string& folder, const std::string& name);
    // An absolute path: relative ones are taken against `base` (a Windows directory).
    static std::string AbsolutePath(const std::string& path, const std::string& base);

    // Copies one file; an existing target is replaced when `overwrite`, else error 58. A read-only
    // target is error 70 (as on the platform). Attributes other than read-only travel along. A target
    // ending in "\" copies into that folder under the source's name; a target that is a folder is 70.
    // The target is written to a temporary file and renamed, so it is never left half copied.
    void CopyFile(const std::string& source, const std::string& target, bool overwrite = true) const;
    // Deletes a file; a read-only one only when `force` (else 70).
    void DeleteFile(const std::string& path, bool force = false) const;
    // Creates one folder; the parent must exist (76), the folder must not (58).
    void CreateFolder(const std::string& path) const;
    // Names (not paths) in a folder, sorted without regard to case.
    std::vector<std::string> SubFolders(const std::string& path) const;
    std::vector<std::string> Files(const std::string& path) const;

    // Platform attribute bits; read-only is the host's write permission, hidden and system are kept
    // in an extended attribute where the host has one.
    int32_t GetAttributes(const std::string& path) const;
    void SetAttributes(const std::string& path, int32_t attributes) const;

    // A fresh name "radXXXXX.tmp" (no file is created).
    static std::string GetTempName();

    // Whole-file text in the system's ANSI code page (Windows-1252), split into lines at CR LF, CR or
    // LF; the bytes are returned as they stand (no conversion), so nothing is lost on a round trip.
    std::vector<std::string> ReadLines(const std::string& path) const;
    // The whole file's bytes as they stand (53 when it is no file, as ReadLines).
    std::string ReadBytes(const std::string& path) const;
    // Writes the lines, each ending in CR LF, replacing the file.
    void WriteLines(const std::string& path, const std::vector<std::string>& lines) const;
    // Writes the bytes as they are (no code page, no line ends added), replacing the file.
    void WriteBytes(const std::string& path, const std::string& bytes) const;
    // The same with the bytes handed to the sink piece by piece by `produce`, for a file too large
    // to be built in memory first.
    void WriteBytesFrom(
        const std::string& path,
        const std::function<void(const std::function<void(std::string_view)>&)>& produce) const;

    // The process-wide instance the product uses.
    static FileSystem& Instance();

 private:
    // Resolve, or error 76 naming the path when it maps to no drive or share.
    std::string HostPath(const std::string& windows_path) const;

    std::map<char, std::string> drives_;         // Linux starts with "Z" -> "/", Windows with none
    std::map<std::string, std::string> shares_;  // key: "\\server\share" lower-cased
    std::vector<std::string> redirect_parts_;    // root text then components of the redirected folder
    std::string redirect_host_;
};

// The length of one file or folder name as this host's file systems limit it (UTF-16 units on
// Windows, bytes elsewhere), and that limit.
size_t HostNameLength(const std::string& utf8_name);
constexpr size_t kMaxHostNameLength = 255;

// Windows-1252 bytes <-> UTF-8 text (for text that goes into the database or on screen).
std::string Cp1252ToUtf8(const std::string& bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string Utf8ToCp1252(const std::string& utf8);

}  // namespace platform::fs
