// platform/ui/win32/file_list_views_win32.cpp
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "platform/ui/file_lists.h"
#include "platform/ui/ui.h"
#include "platform/ui/win32/file_list_views.h"
#include "platform/ui/win32/folder_icons.h"
#include "platform/ui/win32/module_win32.h"
#include "platform/ui/win32/wide_text.h"

namespace platform::ui::win32 {
namespace {

// Mirrors the drive and directory list models in native windows. Create makes the window, Fill
// copies the model's rows into it, and Draw paints directory rows from the text and item data that
// Fill stored. User input takes the other way: it goes to the model through Dispatch, and the
// window's selection is set from the model's index. The model therefore has to outlive its window,
// whose subclass procedure keeps its address.
constexpr LPARAM kChainRow = 0x10000;  // item data: an open folder of the chain, depth below

// Zero marks a key the model does not handle; DirListProc then swallows it.
int16_t KeyCodeOf(WPARAM vk) {
    switch (vk) {
        case VK_LEFT:
            return kKeyLeft;
        case VK_RIGHT:
            return kKeyRight;
        case VK_UP:
            return kKeyUp;
        case VK_DOWN:
            return kKeyDown;
        case VK_RETURN:
            return kKeyReturn;
        default:
            return 0;
    }
}

// A negative GetKeyState means the key is down. The bits add up: Shift with Ctrl gives 3, Shift
// with Alt gives 5.
int16_t ShiftState() {
    int16_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    return shift;
}

// The directory list's window hands keys and mouse presses to the list model, so that the window's
// selection never runs ahead of it; the model's change events redraw the window.
LRESULT CALLBACK DirListProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto& dirs = *reinterpret_cast<DirListBox*>(data);
    switch (msg) {
        case WM_GETDLGCODE:
            // Without this a dialog's message loop would use the arrow keys to move the focus
            // between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN: {
            // Tab and Escape go on to the default handling. Other keys stop here, since the native
            // list would move its own selection on Home or Page Down.
            if (wparam == VK_TAB || wparam == VK_ESCAPE) break;
            int16_t code = KeyCodeOf(wparam);
            if (code != 0) Dispatch([&] { dirs.PressKey(code, ShiftState()); });
            return 0;
        }
        case WM_CHAR:
            return 0;  // no type-ahead selection behind the model's back
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // The press is not passed on to the list box, which would otherwise take the focus
            // itself.
            SetFocus(hwnd);
            LRESULT hit = SendMessageW(hwnd, LB_ITEMFROMPOINT, 0, lparam);
            // The low word is the nearest row, the high word is nonzero when the point lies
            // outside. Such a press takes the focus but does not reach the model.
            if (HIWORD(hit) == 0) {
                auto row = static_cast<int16_t>(LOWORD(hit));
                int16_t button = msg == WM_LBUTTONDOWN ? kLeftButton : msg == WM_RBUTTONDOWN ? 2 : 4;
                Dispatch([&] { dirs.PressMouse(row, button, ShiftState()); });
            }
            return 0;
        }
        // Passed on, these would let the native list select or track by itself. A double-click
        // message replaces the second button-down, so two quick clicks reach the model as one
        // press.
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            return 0;
        default:
            break;
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

class Views : public FileListViews {
 public:
    // The window starts with no size and without WS_VISIBLE; the caller has to place and show it.
    WindowHandle Create(Control& control, WindowHandle parent, int id) const override {
        auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
        if (control.Kind() == ControlKind::kDriveListBox) {
            return CreateWindowExW(0, L"COMBOBOX", L"",
                                   WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                                   0, 0, 0, parent, menu, ModuleInstance(), nullptr);
        }
        // LBS_HASSTRINGS makes the owner-drawn list keep its texts, which Draw reads back with
        // LB_GETTEXT.
        HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
                                        LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                                    0, 0, 0, 0, parent, menu, ModuleInstance(), nullptr);
        if (list != nullptr) SetWindowSubclass(list, DirListProc, 1, reinterpret_cast<DWORD_PTR>(&control));
        return list;
    }

    void Fill(Control& control, WindowHandle window) const override {
        if (control.Kind() == ControlKind::kDriveListBox) {
            auto& drives = static_cast<DriveListBox&>(control);
            SendMessageW(window, CB_RESETCONTENT, 0, 0);
            Dispatch([&] {
                for (int16_t i = 0; i < drives.ListCount(); ++i)
                    SendMessageW(window, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(Wide(drives.List(i)).c_str()));
            });
            // Setting the selection by message sends no CBN_SELCHANGE, so the Fill at the end of
            // Picked does not trigger another Picked.
            SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(drives.ListIndex()), 0);
            return;
        }
        auto& dirs = static_cast<DirListBox&>(control);
        // Painting stays off while the rows are rebuilt. Dispatch stops an error from the loop, so
        // the line that turns it on again is still reached.
        SendMessageW(window, WM_SETREDRAW, FALSE, 0);
        SendMessageW(window, LB_RESETCONTENT, 0, 0);
        Dispatch([&] {
            for (int16_t row = 0; row < dirs.RowCount(); ++row) {
                int16_t index = dirs.IndexOfRow(row);
                std::string path = dirs.List(index);
                bool chain = index < 0;
                // The root shows its whole path, every other folder its name, indented below its parent.
                std::string shown = (chain && row == 0) ? path : path.substr(path.find_last_of('\\') + 1);
                // In the chain the row number is the depth. With an AncestorCount() of 2, chain
                // row 2 is stored as 0x10002 and each subfolder as 3.
                LPARAM depth = chain ? row : dirs.AncestorCount() + 1;
                auto at =
                    SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(shown).c_str()));
                SendMessageW(window, LB_SETITEMDATA, static_cast<WPARAM>(at),
                             depth | (chain ? kChainRow : 0));
            }
        });
        // The model's index is negative for chain folders, so it must be translated to a row
        // first.
        SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(dirs.RowOfIndex(dirs.ListIndex())), 0);
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window, nullptr, TRUE);
    }

    void Picked(Control& control, WindowHandle window, int index) const override {
        Dispatch([&] { static_cast<DriveListBox&>(control).Pick(static_cast<int16_t>(index)); });
        // A refused drive puts the list back where the model stands.
        Fill(control, window);
    }

    void Draw(Control& control, const void* draw_item) const override {
        (void)control;
        const auto& item = *static_cast<const DRAWITEMSTRUCT*>(draw_item);
        // An empty list box asks for drawing with item -1; there is no row to read.
        if (item.itemID == static_cast<UINT>(-1)) return;
        HDC dc = item.hDC;
        bool selected = (item.itemState & ODS_SELECTED) != 0;
        FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        auto data = static_cast<LPARAM>(item.itemData);
        bool chain = (data & kChainRow) != 0;
        int depth = static_cast<int>(data & 0xFFFF);
        UINT dpi = WindowDpi(item.hwndItem);
        int icon_size = MulDiv(16, static_cast<int>(dpi), 96);
        // Depth 2 at 144 dpi puts the icon at 39 pixels (26 scaled by 1.5). With the 24-pixel icon
        // and a gap of 6 the text starts at 69.
        int x = item.rcItem.left + MulDiv(2 + depth * 12, static_cast<int>(dpi), 96);
        int height = item.rcItem.bottom - item.rcItem.top;
        if (HICON icon = FolderIcon(chain))
            DrawIconEx(dc, x, item.rcItem.top + (height - icon_size) / 2, icon, icon_size, icon_size, 0,
                       nullptr, DI_NORMAL);
        x += icon_size + MulDiv(4, static_cast<int>(dpi), 96);
        wchar_t text[MAX_PATH * 2] = {};
        auto len = SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
        // LB_GETTEXT takes no buffer size, so the length is checked first. A text of 520
        // characters or more is left out and the row shows only its icon.
        if (len > 0 && len < static_cast<LRESULT>(MAX_PATH * 2))
            SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT r = item.rcItem;
        r.left = x;
        // DT_NOPREFIX draws an ampersand in a folder name as it is instead of underlining the next
        // letter.
        DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // Drawn last, because the background fill would cover it.
        if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
    }
};

}  // namespace

void EnableFileListViews() {
    // Static because InstallFileListViews gets a bare pointer that is used after this call
    // returns.
    static const Views views;
    InstallFileListViews(&views);
}

}  // namespace platform::ui::win32
