// platform/ui/win32/file_list_views.h
// The windows of the drive list (a drop-down combo box) and the directory list (an owner-drawn list
// box with the chain of open folders above the subfolders). They read platform's file lists, so a
// program that shows them enables them once, with platform linked; a form holding such a list is
// refused with an error while they are not enabled, never shown with an empty box.
#pragma once

#include <cstdint>

#include "platform/ui/control.h"
#include "platform/ui/win32/win32_ui.h"

namespace platform::ui::win32 {

class FileListViews {
 public:
    virtual ~FileListViews() = default;
    // The child window for a DriveListBox or DirListBox, with `id` as its control id.
    virtual WindowHandle Create(Control& control, WindowHandle parent, int id) const = 0;
    // Fills the window from the list and selects the list's entry.
    virtual void Fill(Control& control, WindowHandle window) const = 0;
    // The combo box's selection changed (CBN_SELCHANGE) to `index`.
    virtual void Picked(Control& control, WindowHandle window, int index) const = 0;
    // Draws entry `row` of the directory list (WM_DRAWITEM); `draw_item` is the DRAWITEMSTRUCT.
    virtual void Draw(Control& control, const void* draw_item) const = 0;
};

// Installs the views over platform/ui/file_lists; the form windows use them from then on.
void EnableFileListViews();
// nullptr until enabled.
const FileListViews* CurrentFileListViews();
// Sets the views the form windows use (EnableFileListViews does this with the real ones).
void InstallFileListViews(const FileListViews* views);

}  // namespace platform::ui::win32
