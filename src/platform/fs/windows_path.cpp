#include "platform/fs/windows_path.h"

namespace platform::fs {

namespace {

std::vector<std::string> Split(const std::string& text, size_t from) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = from; i < text.size(); ++i) {
        if (IsSeparator(text[i])) {
            parts.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    parts.push_back(current);
    return parts;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

WindowsPath WindowsPath::Parse(const std::string& path) {
    WindowsPath result;
    size_t rest = 0;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // "\\server\share\...": the server and share are the first two non-empty names.
        std::vector<std::string> parts = Split(path, 2);
        size_t i = 0;
        while (i < parts.size() && parts[i].empty()) ++i;
        if (i < parts.size()) result.server = parts[i++];
        while (i < parts.size() && parts[i].empty()) ++i;
        if (i < parts.size()) result.share = parts[i++];
        result.root = Root::kShare;
        if (result.server == "." || result.server == ".." || result.share == "." || result.share == "..") {
            // Not a share at all; "\\..\x" must not become a way out of anything.
            result.server.clear();
            result.share.clear();
        }
        result.Append(std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(i), parts.end()));
        return result;
    }
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
        result.root = Root::kDrive;
        result.drive = std::string(1, static_cast<char>(path[0] & ~0x20)) + ":";
        rest = 2;
    } else if (!path.empty() && IsSeparator(path[0])) {
        result.root = Root::kCurrentDrive;
    }
    if (rest < path.size()) result.Append(Split(path, rest));
    return result;
}

void WindowsPath::Append(const std::vector<std::string>& more) {
    for (const std::string& part : more) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!components.empty() && components.back() != "..") {
                components.pop_back();
            } else if (root == Root::kNone) {
                // Above the unknown base of a relative path: kept, and resolved when the path is joined
                // to its base. Against a root it is dropped.
                components.push_back(part);
            }
            continue;
        }
        components.push_back(part);
    }
}

std::string WindowsPath::RootText() const {
    switch (root) {
        case Root::kDrive:
            return drive;
        case Root::kShare:
            return "\\\\" + server + "\\" + share;
        case Root::kCurrentDrive:
            return "\\";
        case Root::kNone:
            return "";
    }
    return "";
}

std::string WindowsPath::ToString() const {
    std::string out = RootText();
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0 || root == Root::kDrive || root == Root::kShare) out += "\\";
        out += components[i];
    }
    if (root == Root::kDrive && components.empty()) out += "\\";
    return out;
}

}  // namespace platform::fs
