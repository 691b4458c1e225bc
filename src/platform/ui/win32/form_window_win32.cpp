// platform/ui/win32/form_window_win32.cpp
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/error.h"
#include "platform/ui/win32/file_list_views.h"
#include "platform/ui/win32/folder_icons.h"
#include "platform/ui/win32/form_window.h"
#include "platform/ui/win32/module_win32.h"
#include "platform/ui/win32/wide_text.h"

#undef MessageBox
#undef GetMessage

namespace platform::ui::win32 {
namespace {

const FileListViews* g_file_list_views = nullptr;
bool g_wait_cursor = false;
constexpr int kFirstId = 100;

// The ordinary controls are children of the form window; a frame is one too, drawn under what it
// contains.
int Depth(const Control& control) {
    int depth = 0;
    for (const Control* c = control.Container(); c != nullptr; c = c->Container()) ++depth;
    return depth;
}

bool ChainVisible(const Control& control) {
    for (const Control* c = &control; c != nullptr; c = c->Container()) {
        if (!c->Visible()) return false;
    }
    return true;
}

bool ChainEnabled(const Control& control) {
    for (const Control* c = &control; c != nullptr; c = c->Container()) {
        if (!c->Enabled()) return false;
    }
    return true;
}

bool Contains(const Control& container, const Control& control) {
    for (const Control* c = control.Container(); c != nullptr; c = c->Container()) {
        if (c == &container) return true;
    }
    return false;
}

// A frame covers what lies under it: its inside is painted in the face colour before its border.
LRESULT CALLBACK OpaqueFrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

std::wstring WindowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

// The wizard picture: a calm gradient with the product's mark, three rings, drawn in code.
void DrawPicture(HDC dc, const RECT& r, UINT dpi) {
    TRIVERTEX v[2] = {{r.left, r.top, 0x1f00, 0x4e00, 0x7900, 0},
                      {r.right, r.bottom, 0x9d00, 0xc300, 0xe600, 0}};
    GRADIENT_RECT g = {0, 1};
    GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
    int w = r.right - r.left, h = r.bottom - r.top;
    HPEN pen = CreatePen(PS_SOLID, MulDiv(3, static_cast<int>(dpi), 96), RGB(0xd8, 0xe6, 0xf2));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < 3; ++i) {
        int radius = w / 6 + i * w / 8;
        int cx = r.left + w / 2, cy = r.top + h / 3;
        Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

}  // namespace

const FileListViews* CurrentFileListViews() { return g_file_list_views; }
void InstallFileListViews(const FileListViews* views) { g_file_list_views = views; }
void SetWaitCursorShown(bool shown) { g_wait_cursor = shown; }
bool WaitCursorShown() { return g_wait_cursor; }

struct FormWindow::Impl {
    FormWindow& self;
    Form& form;
    HWND hwnd = nullptr;
    UINT dpi = 96;
    HFONT font = nullptr;
    std::map<const Control*, HWND> windows;
    std::map<int, Control*> by_id;
    std::map<HWND, Control*> by_window;
    HWND saved_focus = nullptr;
    bool syncing = false;
    // The tooltips of labels cut short; made with the first one, owned by the form's window.
    HWND tips = nullptr;

    Impl(FormWindow& s, Form& f) : self(s), form(f) {}

    int Px(int32_t twips) const { return MulDiv(twips, static_cast<int>(dpi), 1440); }

    HWND Of(const Control& c) const {
        auto it = windows.find(&c);
        return it == windows.end() ? nullptr : it->second;
    }

    Control* ControlAt(HWND w) const {
        for (; w != nullptr && w != hwnd; w = GetParent(w)) {
            auto it = by_window.find(w);
            if (it != by_window.end()) return it->second;
        }
        return nullptr;
    }

    // Left and top of a control in twips from the form's client area.
    std::pair<int32_t, int32_t> Origin(const Control& control) const {
        int32_t x = 0, y = 0;
        for (const Control* c = control.Container(); c != nullptr; c = c->Container()) {
            x += c->Geometry().left;
            y += c->Geometry().top;
        }
        return {x, y};
    }

    void MakeFont() {
        if (font != nullptr) DeleteObject(font);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
        auto for_dpi = SystemProc<ForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
        if (for_dpi == nullptr || !for_dpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
            SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
            metrics.lfMessageFont.lfHeight =
                MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
        }
        font = CreateFontIndirectW(&metrics.lfMessageFont);
        for (auto& [control, w] : windows) {
            if (w != nullptr) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }

    HWND Create(Control& control, int id) {
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
        DWORD ex = 0;
        const wchar_t* cls = nullptr;
        if (control.CanFocus()) style |= WS_TABSTOP;
        switch (control.Kind()) {
            case ControlKind::kLabel:
                cls = L"STATIC";
                // Cut short with "..." when its text is wider than its room; SS_NOTIFY lets the mouse
                // reach it, for the tooltip that then holds the whole text.
                style |= SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOTIFY;
                break;
            case ControlKind::kTextBox:
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL;
                ex |= WS_EX_CLIENTEDGE;
                break;
            case ControlKind::kFrame:
                if (!static_cast<Frame&>(control).border) return nullptr;  // a plain container
                cls = L"BUTTON";
                style |= BS_GROUPBOX;
                break;
            case ControlKind::kOptionButton:
                cls = L"BUTTON";
                style |= BS_RADIOBUTTON;
                break;
            case ControlKind::kCommandButton: {
                auto& cmd = static_cast<CommandButton&>(control);
                cls = L"BUTTON";
                style |= cmd.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
                if (!cmd.picture.empty() && FolderIcon(true) != nullptr) style |= BS_ICON;
                break;
            }
            case ControlKind::kProgressBar:
                cls = PROGRESS_CLASSW;
                break;
            case ControlKind::kImage:
                cls = L"STATIC";
                style |= SS_OWNERDRAW;
                break;
            case ControlKind::kLine:
                return nullptr;  // painted by the form window
            case ControlKind::kDriveListBox:
            case ControlKind::kDirListBox: {
                const FileListViews* views = CurrentFileListViews();
                if (views == nullptr)
                    throw platform::Error(platform::ErrorNumber::kInvalidArgument,
                                          "The drive and directory lists are not enabled in this program");
                return views->Create(control, hwnd, id);
            }
            case ControlKind::kListView:
                cls = WC_LISTVIEWW;
                style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
                ex |= WS_EX_CLIENTEDGE;
                break;
            case ControlKind::kTabStrip:
                cls = WC_TABCONTROLW;
                break;
        }
        HWND w =
            CreateWindowExW(ex, cls, L"", style, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
        if (w == nullptr)
            throw platform::Error(platform::ErrorNumber::kOutOfMemory,
                                  "The window of control " + control.Name() + " could not be made");
        if (control.Kind() == ControlKind::kFrame) SetWindowSubclass(w, OpaqueFrameProc, 1, 0);
        if (control.Kind() == ControlKind::kCommandButton && (style & BS_ICON) != 0)
            SendMessageW(w, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(FolderIcon(true)));
        return w;
    }

    void Build() {
        std::vector<Control*> order(form.Controls().begin(), form.Controls().end());
        // Stacking: a control lies over its container, and a later control over an earlier one.
        std::stable_sort(order.begin(), order.end(),
                         [](const Control* a, const Control* b) { return Depth(*a) < Depth(*b); });
        const std::vector<Control*>& all = form.Controls();
        for (Control* c : order) {
            int id = kFirstId + static_cast<int>(std::find(all.begin(), all.end(), c) - all.begin());
            HWND w = Create(*c, id);
            windows[c] = w;
            by_id[id] = c;
            if (w != nullptr) by_window[w] = c;
        }
        for (Control* c : order) {
            if (HWND w = Of(*c))
                SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        MakeFont();
        SyncAll();
    }

    void SizeToForm() {
        RECT r{0, 0, Px(form.ClientWidth()), Px(form.ClientHeight())};
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
        using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
        auto adjust = SystemProc<ForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
        if (adjust == nullptr || !adjust(&r, style, FALSE, ex, dpi)) AdjustWindowRectEx(&r, style, FALSE, ex);
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void SyncAll() {
        SetWindowTextW(hwnd, Wide(form.Caption()).c_str());
        for (Control* c : form.Controls()) {
            for (Property p : {Property::kGeometry, Property::kCaption, Property::kText, Property::kValue,
                               Property::kList, Property::kEnabled, Property::kVisible})
                Sync(*c, p);
        }
    }

    void Place(Control& control) {
        HWND w = Of(control);
        if (w == nullptr) return;
        auto [ox, oy] = Origin(control);
        const Twips& g = control.Geometry();
        int width = Px(g.width);
        if (control.Kind() == ControlKind::kLabel) {
            // The system font can run wider than the one the twips were laid out for: a label grows to
            // its text rather than cutting it.
            HDC dc = GetDC(w);
            HGDIOBJ old = SelectObject(dc, font);
            RECT r{0, 0, 0, 0};
            std::wstring text = WindowText(w);
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
            SelectObject(dc, old);
            ReleaseDC(w, dc);
            // It grows up to its container's edge; a text still wider is cut short on screen.
            const int room = Px(RoomForLabel(form, control));
            width = std::max(width, std::min(static_cast<int>(r.right), room));
            Tooltip(w, r.right > width ? text : std::wstring());
        }
        int height = Px(g.height);
        // A drop-down combo box's height is that of its open list; the closed box sizes itself.
        if (control.Kind() == ControlKind::kDriveListBox) height *= 10;
        MoveWindow(w, Px(ox + g.left), Px(oy + g.top), width, height, TRUE);
    }

    // Shows `text` as the tooltip of `label`; an empty text removes it.
    void Tooltip(HWND label, const std::wstring& text) {
        if (tips == nullptr && text.empty()) return;
        if (tips == nullptr) {
            tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, ModuleInstance(), nullptr);
            if (tips == nullptr) return;
            SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, Px(9000));
        }
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = hwnd;
        info.uId = reinterpret_cast<UINT_PTR>(label);
        SendMessageW(tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
        if (text.empty()) return;
        std::wstring shown = text;
        info.lpszText = shown.data();
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }

    void ForContents(const Control& container, Property property) {
        for (Control* c : form.Controls()) {
            if (Contains(container, *c)) Sync(*c, property);
        }
    }

    void Sync(Control& control, Property property) {
        HWND w = Of(control);
        bool was_syncing = syncing;
        syncing = true;
        const ControlKind kind = control.Kind();
        switch (property) {
            case Property::kGeometry:
                Place(control);
                if (kind == ControlKind::kFrame) ForContents(control, Property::kGeometry);
                if (kind == ControlKind::kLine || kind == ControlKind::kFrame)
                    InvalidateRect(hwnd, nullptr, TRUE);
                break;
            case Property::kCaption:
            case Property::kTag:
                if (w != nullptr && control.HasCaption()) {
                    std::string caption = control.Caption();
                    // A picture button without the picture shows the system's sign for "browse".
                    if (kind == ControlKind::kCommandButton && caption.empty() &&
                        !static_cast<CommandButton&>(control).picture.empty() &&
                        (GetWindowLongPtrW(w, GWL_STYLE) & BS_ICON) == 0)
                        caption = "...";
                    SetWindowTextW(w, Wide(caption).c_str());
                    if (kind == ControlKind::kLabel) Place(control);
                }
                break;
            case Property::kText:
                if (kind == ControlKind::kTextBox && w != nullptr) {
                    std::wstring text = Wide(static_cast<TextBox&>(control).Text());
                    if (WindowText(w) != text) SetWindowTextW(w, text.c_str());
                }
                break;
            case Property::kValue:
            case Property::kList:
                SyncValue(control, w);
                break;
            case Property::kEnabled:
                if (w != nullptr) {
                    EnableWindow(w, ChainEnabled(control) ? TRUE : FALSE);
                    if (kind == ControlKind::kTextBox)
                        SendMessageW(w, EM_SETREADONLY,
                                     static_cast<TextBox&>(control).Locked() ? TRUE : FALSE, 0);
                }
                if (kind == ControlKind::kFrame) ForContents(control, Property::kEnabled);
                break;
            case Property::kVisible:
                if (w != nullptr) ShowWindow(w, ChainVisible(control) ? SW_SHOWNA : SW_HIDE);
                if (kind == ControlKind::kFrame) ForContents(control, Property::kVisible);
                if (kind == ControlKind::kLine || kind == ControlKind::kFrame)
                    InvalidateRect(hwnd, nullptr, TRUE);
                break;
            case Property::kFocus:
                if (w != nullptr && control.HasFocus() && GetFocus() != w) SetFocus(w);
                break;
            case Property::kTabIndex:
                break;  // the tab order is read from the model when Tab is pressed
        }
        syncing = was_syncing;
    }

    void SyncValue(Control& control, HWND w) {
        if (w == nullptr) return;
        switch (control.Kind()) {
            case ControlKind::kOptionButton:
                SendMessageW(w, BM_SETCHECK,
                             static_cast<OptionButton&>(control).Value() ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case ControlKind::kProgressBar: {
                auto& bar = static_cast<ProgressBar&>(control);
                SendMessageW(w, PBM_SETRANGE32, static_cast<WPARAM>(static_cast<int>(bar.Min() * 1000)),
                             static_cast<LPARAM>(static_cast<int>(bar.Max() * 1000)));
                SendMessageW(w, PBM_SETPOS, static_cast<WPARAM>(static_cast<int>(bar.Value() * 1000)), 0);
                break;
            }
            case ControlKind::kDriveListBox:
            case ControlKind::kDirListBox:
                CurrentFileListViews()->Fill(control, w);
                break;
            case ControlKind::kListView: {
                while (SendMessageW(w, LVM_DELETECOLUMN, 0, 0) != FALSE) {
                }
                int i = 0;
                for (const HeaderItem& h : static_cast<ListView&>(control).column_headers) {
                    std::wstring text = Wide(h.text);
                    LVCOLUMNW col{};
                    col.mask = LVCF_TEXT | LVCF_WIDTH;
                    col.cx = Px(1440);
                    col.pszText = text.data();
                    SendMessageW(w, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i++),
                                 reinterpret_cast<LPARAM>(&col));
                }
                break;
            }
            case ControlKind::kTabStrip: {
                SendMessageW(w, TCM_DELETEALLITEMS, 0, 0);
                int i = 0;
                for (const HeaderItem& t : static_cast<TabStrip&>(control).tabs) {
                    std::wstring text = Wide(t.text);
                    TCITEMW item{};
                    item.mask = TCIF_TEXT;
                    item.pszText = text.data();
                    SendMessageW(w, TCM_INSERTITEMW, static_cast<WPARAM>(i++),
                                 reinterpret_cast<LPARAM>(&item));
                }
                break;
            }
            default:
                break;
        }
    }

    void PaintLines(HDC dc) {
        for (Control* c : form.Controls()) {
            if (c->Kind() != ControlKind::kLine || !ChainVisible(*c)) continue;
            auto& line = static_cast<Line&>(*c);
            auto [ox, oy] = Origin(line);
            COLORREF colour = line.colour == Line::Colour::kButtonShadow ? GetSysColor(COLOR_BTNSHADOW)
                                                                         : GetSysColor(COLOR_BTNHIGHLIGHT);
            HPEN pen = CreatePen(PS_SOLID, 1, colour);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, Px(ox + line.x1), Px(oy + line.y1), nullptr);
            LineTo(dc, Px(ox + line.x2), Px(oy + line.y2));
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }

    void Command(int id, int code, HWND child) {
        auto it = by_id.find(id);
        if (it == by_id.end() || syncing) return;
        Control& control = *it->second;
        switch (control.Kind()) {
            case ControlKind::kCommandButton:
                if (code == BN_CLICKED) Dispatch([&] { static_cast<CommandButton&>(control).Click(); });
                break;
            case ControlKind::kOptionButton:
                if (code == BN_CLICKED) {
                    Dispatch([&] { static_cast<OptionButton&>(control).Click(); });
                    Sync(control, Property::kValue);
                }
                break;
            case ControlKind::kTextBox:
                if (code == EN_CHANGE) {
                    auto& box = static_cast<TextBox&>(control);
                    bool taken = false;
                    Dispatch([&] { taken = box.Type(Utf8(WindowText(child))); });
                    if (!taken) Sync(control, Property::kText);
                }
                break;
            case ControlKind::kDriveListBox:
                if (code == CBN_SELCHANGE) {
                    int index = static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0));
                    CurrentFileListViews()->Picked(control, child, index);
                }
                break;
            default:
                break;
        }
    }

    // Of a group of option buttons with one selected, Tab stops at the selected one only; the arrow
    // keys move within the group.
    bool SkippedByTab(const Control& c) const {
        if (c.Kind() != ControlKind::kOptionButton || static_cast<const OptionButton&>(c).Value())
            return false;
        for (Control* other : form.Controls()) {
            auto* option = dynamic_cast<OptionButton*>(other);
            if (option != nullptr && option->Container() == c.Container() && option->Value()) return true;
        }
        return false;
    }

    // Focusable controls the user can reach, in tab order.
    std::vector<Control*> TabOrder(bool for_tab = false) const {
        std::vector<Control*> order;
        for (Control* c : form.Controls()) {
            if (c->CanFocus() && c->Reachable() && Of(*c) != nullptr && !(for_tab && SkippedByTab(*c)))
                order.push_back(c);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
        return order;
    }

    // Where the focus goes when the window opens: the control the form gave it, else the first in
    // tab order.
    Control* FirstFocus() const {
        Control* first = form.ActiveControl();
        if (first != nullptr && first->Reachable() && Of(*first) != nullptr) return first;
        std::vector<Control*> order = TabOrder(true);
        return order.empty() ? nullptr : order.front();
    }

    void FocusControl(Control& control) {
        HWND w = Of(control);
        if (control.Kind() == ControlKind::kTextBox) SendMessageW(w, EM_SETSEL, 0, -1);
        Dispatch([&] { control.SetFocus(); });
        if (GetFocus() != w) SetFocus(w);
    }

    bool MoveFocus(Control* from, bool backwards) {
        std::vector<Control*> order = TabOrder(true);
        if (order.empty()) return true;
        auto it = std::find(order.begin(), order.end(), from);
        size_t n = order.size();
        size_t next = 0;
        if (it == order.end()) {
            next = backwards ? n - 1 : 0;
        } else {
            size_t i = static_cast<size_t>(it - order.begin());
            next = backwards ? (i + n - 1) % n : (i + 1) % n;
        }
        FocusControl(*order[next]);
        return true;
    }

    template <class T>
    T* Find(bool (*pick)(const T&)) const {
        for (Control* c : form.Controls()) {
            auto* t = dynamic_cast<T*>(c);
            if (t != nullptr && pick(*t)) return t;
        }
        return nullptr;
    }

    bool MoveAmongOptions(OptionButton& from, bool backwards) {
        std::vector<Control*> group;
        for (Control* c : TabOrder()) {
            if (c->Kind() == ControlKind::kOptionButton && c->Container() == from.Container())
                group.push_back(c);
        }
        auto it = std::find(group.begin(), group.end(), &from);
        if (it == group.end() || group.size() < 2) return true;
        size_t i = static_cast<size_t>(it - group.begin()), n = group.size();
        auto& next = static_cast<OptionButton&>(*group[backwards ? (i + n - 1) % n : (i + 1) % n]);
        FocusControl(next);
        Dispatch([&] { next.Click(); });
        return true;
    }

    bool RouteKey(const MSG& msg) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        if (msg.hwnd != hwnd && !IsChild(hwnd, msg.hwnd)) return false;
        Control* focused = ControlAt(msg.hwnd);
        const auto key = static_cast<int>(msg.wParam);
        bool shift = GetKeyState(VK_SHIFT) < 0;
        if (focused != nullptr && focused->Kind() == ControlKind::kDirListBox && key != VK_TAB &&
            key != VK_ESCAPE)
            return false;  // the list's own window passes every other key to the list
        bool dropped = focused != nullptr && focused->Kind() == ControlKind::kDriveListBox &&
                       SendMessageW(Of(*focused), CB_GETDROPPEDSTATE, 0, 0) != FALSE;
        switch (key) {
            case VK_TAB:
                if (msg.message == WM_SYSKEYDOWN) return false;
                return MoveFocus(focused, shift);
            case VK_ESCAPE: {
                if (dropped) return false;
                CommandButton* cancel =
                    Find<CommandButton>([](const CommandButton& b) { return b.Cancel(); });
                if (cancel != nullptr && cancel->Reachable()) {
                    Dispatch([&] { cancel->Click(); });
                } else {
                    Dispatch([&] { form.RequestClose(); });
                }
                return true;
            }
            case VK_RETURN: {
                if (dropped) return false;
                if (focused != nullptr && focused->Kind() == ControlKind::kCommandButton) {
                    Dispatch([&] { static_cast<CommandButton*>(focused)->Click(); });
                    return true;
                }
                CommandButton* def = Find<CommandButton>([](const CommandButton& b) { return b.Default(); });
                if (def == nullptr) return false;
                Dispatch([&] { def->Click(); });
                return true;
            }
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (focused != nullptr && focused->Kind() == ControlKind::kOptionButton)
                    return MoveAmongOptions(*static_cast<OptionButton*>(focused),
                                            key == VK_LEFT || key == VK_UP);
                return false;
            default:
                return false;
        }
    }

    void Relayout(UINT new_dpi) {
        dpi = new_dpi;
        MakeFont();
        for (Control* c : form.Controls()) Sync(*c, Property::kGeometry);
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    LRESULT Proc(UINT msg, WPARAM wparam, LPARAM lparam) {
        switch (msg) {
            case WM_COMMAND:
                Command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
                return 0;
            case WM_CLOSE:
                // The close box asks the form; a form that refuses (a run under way) stays.
                Dispatch([&] { form.RequestClose(); });
                return 0;
            case WM_ENDSESSION:
                // The session ends and the process with it: a dialog waiting for the user closes as
                // its close box would. A run under way refuses and is cut off; the next run finishes
                // or undoes its commit.
                if (wparam) Dispatch([&] { form.RequestClose(); });
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                PaintLines(dc);
                EndPaint(hwnd, &ps);
                return 0;
            }
            case WM_DRAWITEM: {
                auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
                auto it = by_id.find(static_cast<int>(item->CtlID));
                if (it == by_id.end()) break;
                if (it->second->Kind() == ControlKind::kImage) DrawPicture(item->hDC, item->rcItem, dpi);
                if (it->second->Kind() == ControlKind::kDirListBox)
                    CurrentFileListViews()->Draw(*it->second, item);
                return TRUE;
            }
            case WM_MEASUREITEM: {
                auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
                item->itemHeight = static_cast<UINT>(MulDiv(18, static_cast<int>(dpi), 96));
                return TRUE;
            }
            case WM_SETCURSOR:
                if (WaitCursorShown()) {
                    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                    return TRUE;
                }
                break;
            case WM_ACTIVATE:
                // A top-level window that is not a dialog forgets its focused child when it loses
                // activation (to a message box, say): keep it and give it back.
                if (LOWORD(wparam) == WA_INACTIVE) {
                    HWND f = GetFocus();
                    if (f != nullptr && IsChild(hwnd, f)) saved_focus = f;
                } else {
                    if (saved_focus == nullptr || !IsWindow(saved_focus) || !IsWindowEnabled(saved_focus)) {
                        Control* first = FirstFocus();
                        saved_focus = first == nullptr ? nullptr : Of(*first);
                    }
                    if (saved_focus != nullptr) {
                        SetFocus(saved_focus);
                        return 0;
                    }
                }
                break;
            case WM_DPICHANGED: {
                Relayout(LOWORD(wparam));
                auto* r = reinterpret_cast<RECT*>(lparam);
                SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                SizeToForm();
                return 0;
            }
            default:
                break;
        }
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
};

namespace {

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<FormWindow::Impl*>(cs->lpCreateParams)->hwnd = hwnd;
    }
    auto* impl = reinterpret_cast<FormWindow::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (impl == nullptr) return DefWindowProcW(hwnd, msg, wparam, lparam);
    LRESULT result = 0;
    // Nothing may unwind through the window system.
    try {
        result = impl->Proc(msg, wparam, lparam);
    } catch (...) {
        Dispatch([] { throw; });
    }
    return result;
}

void RegisterFormClass() {
    static bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                  ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = FormProc;
        wc.hInstance = ModuleInstance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFormWindowClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!done)
        throw platform::Error(platform::ErrorNumber::kOutOfMemory,
                              "The form window class could not be registered");
}

}  // namespace

FormWindow::FormWindow(Form& form, WindowHandle owner) : impl_(std::make_unique<Impl>(*this, form)) {
    RegisterFormClass();
    impl_->dpi = SystemDpi();
    HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFormWindowClass,
                                Wide(form.Caption()).c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, 100, 100, owner, nullptr, ModuleInstance(), impl_.get());
    if (hwnd == nullptr)
        throw platform::Error(platform::ErrorNumber::kOutOfMemory,
                              "The window of form " + form.Name() + " could not be made");
    impl_->dpi = WindowDpi(hwnd);
    try {
        impl_->Build();
    } catch (...) {
        DestroyWindow(hwnd);
        impl_->hwnd = nullptr;
        throw;
    }
    impl_->SizeToForm();
    // Centred over the owner, or on the monitor's work area.
    RECT area{};
    if (owner != nullptr && IsWindowVisible(owner)) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
        area = mi.rcWork;
    }
    RECT r;
    GetWindowRect(hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - w) / 2,
                 std::max(0L, area.top + (area.bottom - area.top - h) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    form.SetObserver(this);
}

FormWindow::~FormWindow() {
    Destroy();
    if (impl_->font != nullptr) DeleteObject(impl_->font);
}

void FormWindow::Destroy() {
    if (impl_->form.Observer() == this) impl_->form.SetObserver(nullptr);
    if (impl_->hwnd != nullptr) {
        HWND hwnd = impl_->hwnd;
        impl_->hwnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
}

WindowHandle FormWindow::Handle() const { return impl_->hwnd; }
Form& FormWindow::GetForm() const { return impl_->form; }
WindowHandle FormWindow::WindowOf(const Control& control) const { return impl_->Of(control); }

void FormWindow::Show() {
    HWND hwnd = impl_->hwnd;
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    // Focus rectangles and access keys show from the start, as in a dialog opened from the keyboard.
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    if (Control* first = impl_->FirstFocus()) {
        impl_->FocusControl(*first);
        impl_->saved_focus = impl_->Of(*first);
    }
    UpdateWindow(hwnd);
}

bool FormWindow::RouteKey(const tagMSG& msg) { return impl_->hwnd != nullptr && impl_->RouteKey(msg); }

void FormWindow::ControlChanged(Control& control, Property property) {
    if (impl_->hwnd != nullptr) impl_->Sync(control, property);
}

void FormWindow::FormChanged(Property property) {
    HWND hwnd = impl_->hwnd;
    if (hwnd == nullptr) return;
    switch (property) {
        case Property::kCaption:
            SetWindowTextW(hwnd, Wide(impl_->form.Caption()).c_str());
            break;
        case Property::kGeometry:
            impl_->SizeToForm();
            break;
        case Property::kEnabled:
            EnableWindow(hwnd, impl_->form.Enabled() ? TRUE : FALSE);
            break;
        case Property::kVisible:
            // Hidden or unloaded: wake the modal loop so that it sees it.
            if (!impl_->form.Shown()) PostMessageW(hwnd, WM_NULL, 0, 0);
            break;
        default:
            break;
    }
}

}  // namespace platform::ui::win32
