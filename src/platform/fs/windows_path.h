// platform/fs/windows_path.h
// A Windows path taken apart: its root (a drive "C:", a share "\\server\share", the current drive's
// root "\" or none) and its components. "\" and "/" both separate components, empty and "."
// components vanish and ".." removes the component before it but never the root, so the components of
// a parsed path never climb out of the root they hang from.
#pragma once

#include <string>
#include <vector>

namespace platform::fs {

struct WindowsPath {
    enum class Root { kNone, kDrive, kShare, kCurrentDrive };
    Root root = Root::kNone;
    std::string drive;   // "C:" (upper case) for kDrive
    std::string server;  // for kShare
    std::string share;   // for kShare
    // Leading ".." of a relative path are kept (they refer above the unknown base); all others are resolved.
    std::vector<std::string> components;

    static WindowsPath Parse(const std::string& path);
    // "C:", "\\server\share", "\" or "".
    std::string RootText() const;
    // The path in canonical form: root, then components joined by "\"; a drive root reads "C:\".
    std::string ToString() const;
    bool IsAbsolute() const { return root == Root::kDrive || root == Root::kShare; }
    // Appends the components of a relative path, resolving "." and "..": nothing climbs above the root,
    // and for a relative path nothing climbs above its first component.
    void Append(const std::vector<std::string>& more);
};

// True for "\" and "/".
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace platform::fs
