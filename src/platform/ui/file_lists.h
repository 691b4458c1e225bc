// platform/ui/file_lists.h
// The drive list and the directory list, over the drive map of platform/fs.
// The drive list shows the mapped drives; its Drive text is the drive letter, a colon and the host
// directory in brackets ("c: [/srv/projekte]"). The directory list shows the chain of directories from
// the drive's root down to its current directory, then the current directory's subdirectories; its
// entries are addressed by index: -1 the current directory, -2, -3, ... its parent and the ancestors
// above it, 0 .. ListCount() - 1 the subdirectories. Each entry's text is that directory's full
// Windows path, in the case the file system spells it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace platform::fs {
class FileSystem;
}

namespace platform::ui {

// Key codes as the platform numbers them.
enum KeyCode : int16_t { kKeyReturn = 13, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40 };
constexpr int16_t kLeftButton = 1;

class DriveListBox : public Control {
 public:
    DriveListBox(Form& form, std::string name, int16_t index = -1);
    bool CanFocus() const override { return true; }
    // nullptr: the process-wide file system.
    void SetFileSystem(platform::fs::FileSystem* fs) { fs_ = fs; }

    const std::string& Drive() const { return drive_; }
    // Selects the drive named by the text's first letter; a letter that is not mapped raises error 68.
    // A change of the selection raises on_change.
    void SetDrive(const std::string& text);
    int16_t ListCount() const;
    std::string List(int16_t index) const;  // error 381 outside 0 .. ListCount() - 1
    int16_t ListIndex() const;
    // Selects the drive of the process's current directory, without a change event: where the
    // platform's list stands when its form loads. Nothing when no mapped drive holds that directory.
    void StartAtCurrentDrive();

    std::function<void()> on_change;
    // The user picks entry `index`: selects it when the list is reachable. True when done.
    bool Pick(int16_t index);

 private:
    platform::fs::FileSystem& Fs() const;
    std::vector<std::string> Entries() const;
    platform::fs::FileSystem* fs_ = nullptr;
    std::string drive_;
};

class DirListBox : public Control {
 public:
    DirListBox(Form& form, std::string name, int16_t index = -1);
    bool CanFocus() const override { return true; }
    void SetFileSystem(platform::fs::FileSystem* fs) { fs_ = fs; }

    const std::string& Path() const { return path_; }
    // Moves the list to `path` and selects the current directory (-1). A drive text ("c:" or the drive
    // list's "c: [...]") moves to that drive's current directory. A directory that does not exist
    // raises error 76 and leaves the list where it was.
    void SetPath(const std::string& path);
    int16_t ListCount() const { return static_cast<int16_t>(subdirs_.size()); }
    // Number of ancestors above the current directory (the entries -2 .. -1 - AncestorCount()).
    int16_t AncestorCount() const { return static_cast<int16_t>(chain_.size()) - 1; }
    // Error 381 for an index the list does not hold.
    std::string List(int16_t index) const;
    int16_t ListIndex() const { return list_index_; }
    // Error 380 for an index the list does not hold.
    void SetListIndex(int16_t index);
    // Moves to the process's current directory, where the platform's list stands when its form
    // loads. Nothing when no mapped drive holds that directory.
    void StartAtCurrentDirectory();

    // Display order: the chain from the root down to the current directory, then the subdirectories.
    int16_t RowCount() const { return static_cast<int16_t>(chain_.size() + subdirs_.size()); }
    int16_t IndexOfRow(int16_t row) const;
    int16_t RowOfIndex(int16_t index) const;

    std::function<void(int16_t& key, int16_t shift)> on_key_down;
    std::function<void(int16_t& key, int16_t shift)> on_key_up;
    std::function<void(int16_t button, int16_t shift, float x, float y)> on_mouse_down;
    // The user presses and releases a key: KeyDown handler, the list's own handling unless the
    // handler consumed the key (set it to 0), KeyUp handler. Nothing when unreachable.
    void PressKey(int16_t key, int16_t shift = 0);
    // The user presses a mouse button on display row `row`: the main button selects the row first,
    // then the MouseDown handler runs.
    void PressMouse(int16_t row, int16_t button = kLeftButton, int16_t shift = 0);

 private:
    platform::fs::FileSystem& Fs() const;
    platform::fs::FileSystem* fs_ = nullptr;
    std::string path_;
    std::vector<std::string> chain_;    // root first, current directory last
    std::vector<std::string> subdirs_;  // full paths
    int16_t list_index_ = -1;
    std::map<char, std::string> current_of_drive_;
};

}  // namespace platform::ui
