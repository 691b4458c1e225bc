// platform/ui/win32/folder_icons.h
// The system's small folder icons, open and closed, for the directory list and the wizard's directory
// button; nullptr where the system has none.
#pragma once

struct HICON__;

namespace platform::ui::win32 {

HICON__* FolderIcon(bool open);

}  // namespace platform::ui::win32
