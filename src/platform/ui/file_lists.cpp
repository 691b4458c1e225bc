// platform/ui/file_lists.cpp
#include "platform/ui/file_lists.h"

#include <cctype>
#include <filesystem>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"

namespace platform::ui {
namespace {

platform::Error BadIndex() {
    return platform::Error(platform::ErrorNumber::kInvalidPropertyArrayIndex, "Invalid property array index");
}

// The upper-case letter of a text that begins with a drive, or 0 if there is none: "c:\work" gives
// 'C', "work" gives 0.
char DriveLetterOf(const std::string& text) {
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return 0;
}

// "c:" or "c: [label]": a drive on its own, naming no directory.
bool IsDriveText(const std::string& text) {
    // The third character decides: "c:\work" has a backslash there and so names a directory.
    return DriveLetterOf(text) != 0 && (text.size() == 2 || text[2] == ' ');
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Join(const std::string& folder, const std::string& name) {
    // The root already ends in a backslash: "C:\" and "a" give "C:\a", while "C:\a" and "b" give
    // "C:\a\b". The folder must not be empty.
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

}  // namespace

// ---- DriveListBox -----------------------------------------------------------------------------

DriveListBox::DriveListBox(Form& form, std::string name, int16_t index)
    : Control(form, ControlKind::kDriveListBox, std::move(name), index) {}

// A file system set on this control takes precedence over the shared instance.
platform::fs::FileSystem& DriveListBox::Fs() const {
    return fs_ != nullptr ? *fs_ : platform::fs::FileSystem::Instance();
}

// Built afresh on each call, so the list follows changes to the drive map. Drive C mapped to
// "data" reads "c: [data]".
std::vector<std::string> DriveListBox::Entries() const {
    std::vector<std::string> out;
    for (const auto& [letter, host] : Fs().drives()) {
        out.push_back(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) +
                      ": [" + host + "]");
    }
    return out;
}

int16_t DriveListBox::ListCount() const { return static_cast<int16_t>(Entries().size()); }

std::string DriveListBox::List(int16_t index) const {
    std::vector<std::string> entries = Entries();
    if (index < 0 || index >= static_cast<int16_t>(entries.size())) throw BadIndex();
    return entries[index];
}

int16_t DriveListBox::ListIndex() const {
    std::vector<std::string> entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only the letters are compared, so the selection holds even if the text in brackets has
        // changed since.
        if (DriveLetterOf(entries[i]) == DriveLetterOf(drive_)) return static_cast<int16_t>(i);
    }
    return -1;
}

void DriveListBox::SetDrive(const std::string& text) {
    char letter = DriveLetterOf(text.empty() ? text : text.substr(0, 1) + ":");
    for (const std::string& entry : Entries()) {
        if (letter != 0 && DriveLetterOf(entry) == letter) {
            if (entry == drive_) return;
            drive_ = entry;
            Changed(Property::kValue);
            if (on_change) Dispatch(on_change);
            return;
        }
    }
    throw platform::Error(platform::ErrorNumber::kDeviceUnavailable, "Device unavailable");
}

// Sets the starting entry without running on_change, unlike SetDrive. With no usable current
// directory, or one that has no Windows path, the drive stays as it was.
void DriveListBox::StartAtCurrentDrive() {
    std::error_code ec;
    auto here = Fs().ToWindows(std::filesystem::current_path(ec).string());
    if (ec || !here) return;
    for (const std::string& entry : Entries()) {
        if (DriveLetterOf(entry) == DriveLetterOf(*here)) {
            drive_ = entry;
            Changed(Property::kValue);
        }
    }
}

bool DriveListBox::Pick(int16_t index) {
    if (!Reachable() || index < 0 || index >= ListCount()) return false;
    std::string entry = List(index);
    // Runs inside Dispatch because SetDrive can raise error 68 if the drive has gone in the
    // meantime.
    Dispatch([&] { SetDrive(entry); });
    return true;
}

// ---- DirListBox -------------------------------------------------------------------------------

DirListBox::DirListBox(Form& form, std::string name, int16_t index)
    : Control(form, ControlKind::kDirListBox, std::move(name), index) {}

platform::fs::FileSystem& DirListBox::Fs() const {
    return fs_ != nullptr ? *fs_ : platform::fs::FileSystem::Instance();
}

void DirListBox::SetPath(const std::string& path) {
    std::string target = path;
    if (IsDriveText(path)) {
        char letter = DriveLetterOf(path);
        auto it = current_of_drive_.find(letter);
        target = it != current_of_drive_.end() ? it->second : std::string(1, letter) + ":\\";
    }
    char letter = DriveLetterOf(target);
    if (letter == 0 || !Fs().FolderExists(target))
        throw platform::Error(platform::ErrorNumber::kPathNotFound, "Path not found");

    // Rebuild the chain with the names as the file system spells them, so that entries compare
    // exactly with the paths the list hands out.
    std::vector<std::string> chain{std::string(1, letter) + ":\\"};
    std::string rest = target.substr(2);
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t next = rest.find_first_of("\\/", pos);
        std::string part = rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? rest.size() + 1 : next + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (chain.size() > 1) chain.pop_back();
            continue;
        }
        std::string spelled = part;
        for (const std::string& name : Fs().SubFolders(chain.back())) {
            if (name == part) {
                spelled = name;
                break;
            }
            if (SameText(name, part)) spelled = name;
        }
        chain.push_back(Join(chain.back(), spelled));
    }
    std::vector<std::string> subdirs;
    for (const std::string& name : Fs().SubFolders(chain.back())) subdirs.push_back(Join(chain.back(), name));

    chain_ = std::move(chain);
    subdirs_ = std::move(subdirs);
    path_ = chain_.back();
    current_of_drive_[letter] = path_;
    list_index_ = -1;
    Changed(Property::kList);
}

void DirListBox::StartAtCurrentDirectory() {
    std::error_code ec;
    auto here = Fs().ToWindows(std::filesystem::current_path(ec).string());
    if (ec || !here) return;
    try {
        SetPath(*here);
    } catch (const platform::Error&) {
        // A current directory that cannot be listed leaves the list empty, as before.
    }
}

std::string DirListBox::List(int16_t index) const {
    if (index >= 0 && index < ListCount()) return subdirs_[index];
    // Negative indexes count back from the end of the chain: with "C:\", "C:\work" and
    // "C:\work\docs", -1 is "C:\work\docs" and -3 is "C:\".
    if (index < 0 && -index <= static_cast<int>(chain_.size())) return chain_[chain_.size() + index];
    throw BadIndex();
}

void DirListBox::SetListIndex(int16_t index) {
    if (!(index >= 0 && index < ListCount()) && !(index < 0 && -index <= static_cast<int>(chain_.size())))
        throw platform::Error(platform::ErrorNumber::kInvalidPropertyValue, "Invalid property value");
    list_index_ = index;
    Changed(Property::kValue);
}

int16_t DirListBox::IndexOfRow(int16_t row) const {
    // The chain's rows map to -size .. -1, the subdirectories' rows to 0 .. ListCount() - 1.
    return static_cast<int16_t>(row - static_cast<int16_t>(chain_.size()));
}

int16_t DirListBox::RowOfIndex(int16_t index) const {
    // The inverse of IndexOfRow: with a chain of three, index -3 is row 0, -1 is row 2 and the
    // first subdirectory is row 3.
    return static_cast<int16_t>(index + static_cast<int16_t>(chain_.size()));
}

void DirListBox::PressKey(int16_t key, int16_t shift) {
    if (!Reachable()) return;
    // The handler gets this copy, and the list's own handling tests it afterwards: a handler that
    // takes it by reference can set it to 0 to suppress that handling. The key-up handler below
    // starts from the original key again.
    int16_t code = key;
    if (on_key_down) Dispatch([&] { on_key_down(code, shift); });
    // The chain is empty until a path has been set; there are no rows to move over then.
    if (code != 0 && !chain_.empty()) {
        // The list's own handling: arrows move the selection, Enter opens the selected directory.
        int16_t row = RowOfIndex(list_index_);
        if ((code == kKeyUp || code == kKeyLeft) && row > 0) SetListIndex(IndexOfRow(row - 1));
        if ((code == kKeyDown || code == kKeyRight) && row + 1 < RowCount())
            SetListIndex(IndexOfRow(row + 1));
        // Enter on index -1 reads the open directory again. Dispatch is needed because SetPath
        // raises error 76 if the folder has disappeared.
        if (code == kKeyReturn) Dispatch([&] { SetPath(List(list_index_)); });
    }
    int16_t up = key;
    if (on_key_up) Dispatch([&] { on_key_up(up, shift); });
}

void DirListBox::PressMouse(int16_t row, int16_t button, int16_t shift) {
    if (!Reachable() || row < 0 || row >= RowCount()) return;
    // Only the left button moves the selection, and it does so before the handler runs, so the
    // handler sees the new row.
    if (button == kLeftButton) SetListIndex(IndexOfRow(row));
    // The row number is passed in place of a vertical position, with 0 for the horizontal one.
    if (on_mouse_down) Dispatch([&] { on_mouse_down(button, shift, 0.0f, static_cast<float>(row)); });
}

}  // namespace platform::ui
