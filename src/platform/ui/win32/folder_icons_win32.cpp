// platform/ui/win32/folder_icons_win32.cpp
#include <windows.h>

#include <shellapi.h>

#include "platform/ui/win32/folder_icons.h"

namespace platform::ui::win32 {
namespace {

HICON Load(bool open) {
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof(info);
    // Wine 8 answers S_OK without an icon: only an icon counts.
    if (SUCCEEDED(
            SHGetStockIconInfo(open ? SIID_FOLDEROPEN : SIID_FOLDER, SHGSI_ICON | SHGSI_SMALLICON, &info)) &&
        info.hIcon != nullptr)
        return info.hIcon;
    // Older shells (and Wine) without stock icons: the folder icons in shell32's own resources.
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (shell == nullptr) shell = LoadLibraryW(L"shell32.dll");
    int size = GetSystemMetrics(SM_CXSMICON);
    auto icon = static_cast<HICON>(
        LoadImageW(shell, MAKEINTRESOURCEW(open ? 5 : 4), IMAGE_ICON, size, size, LR_SHARED));
    if (icon != nullptr) return icon;
    HICON small = nullptr;
    ExtractIconExW(L"shell32.dll", open ? 4 : 3, nullptr, &small, 1);
    return small;
}

}  // namespace

HICON__* FolderIcon(bool open) {
    static HICON open_icon = Load(true);
    static HICON closed_icon = Load(false);
    return open ? open_icon : closed_icon;
}

}  // namespace platform::ui::win32
