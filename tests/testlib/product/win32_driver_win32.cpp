// testlib/product/win32_driver_win32.cpp
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "testlib/product/win32_driver.h"

namespace testlib {
namespace {

// Carries the search terms into the enumeration callbacks and their results out, its address
// passed through the LPARAM. TopLevel sets found, the other two append to all, and only
// AllTopLevel reads owner.
struct Search {
    std::wstring cls, title;
    Owner owner = Owner::kThisProcess;
    HWND found = nullptr;
    std::vector<HWND> all;
};

// Returning FALSE ends EnumWindows at the first match. An empty title matches any window of the
// class; otherwise Text sends its message only after process, visibility and class have matched.
BOOL CALLBACK TopLevel(HWND w, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && ClassOf(w) == s->cls &&
        (s->title.empty() || Text(w) == s->title)) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK AllTopLevel(HWND w, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    bool owned = s->owner == Owner::kAnyProcess || ProcessOf(w) == GetCurrentProcessId();
    if (owned && IsWindowVisible(w) && ClassOf(w) == s->cls) s->all.push_back(w);
    return TRUE;
}

// Compares class names without regard to case, unlike the two top-level searches. EnumChildWindows
// descends into children of children, so nested controls are found too.
BOOL CALLBACK ChildProc(HWND w, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    if (lstrcmpiW(ClassOf(w).c_str(), s->cls.c_str()) == 0) s->all.push_back(w);
    return TRUE;
}

void Send(std::vector<INPUT>& inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT KeyInput(WORD vk, WORD scan, DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    return in;
}

}  // namespace

// Runs the condition at least once, on the calling thread, then every 20 ms. The deadline is
// tested only after a failed try, so false means about 20 seconds went by without success.
bool WaitFor(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Returns null when the wait runs out. The result is taken from found, since EnumWindows also
// returns zero when the callback stops it on a hit.
Window WaitForTopLevel(const std::wstring& cls, const std::wstring& title) {
    Search s;
    s.cls = cls;
    s.title = title;
    WaitFor([&] {
        EnumWindows(TopLevel, reinterpret_cast<LPARAM>(&s));
        return s.found != nullptr;
    });
    return s.found;
}

std::vector<Window> TopLevels(const std::wstring& cls, Owner owner) {
    Search s;
    s.cls = cls;
    s.owner = owner;
    EnumWindows(AllTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.all;
}

std::vector<Window> Children(Window parent, const std::wstring& cls) {
    Search s;
    s.cls = cls;
    EnumChildWindows(parent, ChildProc, reinterpret_cast<LPARAM>(&s));
    return s.all;
}

Window Child(Window parent, const std::wstring& cls, const std::wstring& text) {
    for (HWND w : Children(parent, cls)) {
        if (Text(w) == text) return w;
    }
    return nullptr;
}

unsigned long ProcessOf(Window window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

Window ChildById(Window parent, int id) { return GetDlgItem(parent, id); }

std::wstring Text(Window window) {
    // WM_GETTEXT through the owning thread: an edit control's text is read where it lives.
    auto n = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    // One more character for the terminator WM_GETTEXT writes, cut off again below: "Save" gives n
    // = 4, a buffer of 5 and a final size of 4.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

std::wstring ClassOf(Window window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

bool Visible(Window window) { return IsWindowVisible(window) != FALSE; }
bool Enabled(Window window) { return IsWindowEnabled(window) != FALSE; }

// Focus belongs to a thread's input queue, so the thread owning the window is asked; GetFocus
// would see only the caller's own.
Window Focused(Window window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// Left, top, width, height in screen coordinates: corners (100, 50) and (400, 250) give {100, 50,
// 300, 200}. SaveScreenshot relies on this order.
std::vector<int> Rect(Window window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
            static_cast<int>(r.bottom - r.top)};
}

// Posted, not sent: a click that opens a modal box would otherwise hold the driver until that box
// closes.
void Click(Window button) { PostMessageW(button, BM_CLICK, 0, 0); }

// The keys go to whatever has the keyboard focus, so the target must be in front first. Shift goes
// down before the key and up after it, all in one SendInput call so that no other input falls
// between.
void PressKey(int virtual_key, bool shift) {
    std::vector<INPUT> inputs;
    auto vk = static_cast<WORD>(virtual_key);
    auto scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    if (shift)
        inputs.push_back(KeyInput(VK_SHIFT, static_cast<WORD>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC)), 0));
    inputs.push_back(KeyInput(vk, scan, 0));
    inputs.push_back(KeyInput(vk, scan, KEYEVENTF_KEYUP));
    if (shift)
        inputs.push_back(KeyInput(VK_SHIFT, static_cast<WORD>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC)),
                                  KEYEVENTF_KEYUP));
    Send(inputs);
}

void Type(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        // With KEYEVENTF_UNICODE the key code must be 0 and the scan field holds the UTF-16 unit,
        // which makes typing independent of the keyboard layout.
        inputs.push_back(KeyInput(0, static_cast<WORD>(c), KEYEVENTF_UNICODE));
        inputs.push_back(KeyInput(0, static_cast<WORD>(c), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
    }
    Send(inputs);
}

// The position is in the window's client coordinates, and the real cursor does not move.
void MouseClick(Window window, int x, int y, bool right) {
    LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
    PostMessageW(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
}

// Returns once the window is in front or WaitFor gives up, without telling which.
void Activate(Window window) {
    SetForegroundWindow(window);
    WaitFor([&] { return GetForegroundWindow() == window; });
}

// Takes the longest static text, because a message box can also hold a static for its icon; on
// equal lengths the first stays.
std::wstring BoxText(Window box) {
    std::wstring text;
    for (Window s : Children(box, L"Static")) {
        if (Text(s).size() > text.size()) text = Text(s);
    }
    return text;
}

void Answer(Window box, int button_id) {
    Activate(box);
    if (Window button = GetDlgItem(box, button_id)) {
        Click(button);
    } else {
        // Without a button of that id, Enter answers the box, which is why it was activated first.
        PressKey(VK_RETURN);
    }
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

Window PictureButton(Window parent, const std::wstring& fallback) {
    for (Window b : Children(parent, L"Button")) {
        if ((GetWindowLongPtrW(b, GWL_STYLE) & BS_ICON) != 0 || Text(b) == fallback) return b;
    }
    return nullptr;
}

namespace {

struct Closing {
    std::wstring form_class;
};

BOOL CALLBACK CloseOne(HWND w, LPARAM param) {
    auto* c = reinterpret_cast<Closing*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    std::wstring cls = ClassOf(w);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && (cls == c->form_class || cls == L"#32770"))
        PostMessageW(w, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

// show runs on the calling thread and is expected to block until its windows close, while drive
// works beside it. The 20 seconds of grace start when drive returns; after them the driver closes
// the windows itself, so that show can return and the join can end.
void ShowWhileDriving(const std::function<void()>& show, const std::function<void()>& drive,
                      const std::wstring& form_class) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
        drive();
        // The driver's last key or click may still be on its way: give the showing its time to end.
        if (WaitFor([&] { return done.load(); })) return;
        Closing c{form_class};
        // Repeated because closing one window may bring up another.
        while (!done) {
            EnumWindows(CloseOne, reinterpret_cast<LPARAM>(&c));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    show();
    done = true;
    driver.join();
}

namespace {
BOOL CALLBACK NoteChildPaint(HWND child, LPARAM pending) {
    if (GetUpdateRect(child, nullptr, FALSE)) *reinterpret_cast<bool*>(pending) = true;
    return TRUE;
}
bool PaintPending(Window window) {
    // The window's own state seeds the flag, and children can only raise it.
    bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
    EnumChildWindows(window, NoteChildPaint, reinterpret_cast<LPARAM>(&pending));
    return pending;
}
}  // namespace

bool SaveScreenshot(Window window, const std::string& bmp_path) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // A window of another process paints when its own thread gets to it: wait until neither it nor
    // a child has anything left to paint, or the picture would show controls half drawn.
    for (int i = 0; i < 100 && PaintPending(window); ++i) Sleep(10);
    std::vector<int> r = Rect(window);
    int w = r[2], h = r[3];
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A positive height makes the rows run bottom-up, the order a BMP file stores, so the bits are
    // written unchanged.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL copied = BitBlt(mem, 0, 0, w, h, screen, r[0], r[1], SRCCOPY);
    // GDI may batch its drawing; it must be finished before the bits are read directly.
    GdiFlush();
    // BMP rows are padded to multiples of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3)
    // & ~3 = 16.
    DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
    fh.bfSize = fh.bfOffBits + size;
    bool ok = false;
    if (copied) {
        if (FILE* f = std::fopen(bmp_path.c_str(), "wb")) {
            ok = std::fwrite(&fh, sizeof(fh), 1, f) == 1 &&
                 std::fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f) == 1 &&
                 std::fwrite(bits, size, 1, f) == 1;
            // fclose stands first so that the file is closed even after a failed write, and its
            // own failure counts as well.
            ok = std::fclose(f) == 0 && ok;
        }
    }
    // The bitmap must be deselected before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace testlib
