// platform/ui/win32/win32_ui_win32.cpp
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <optional>

#include "platform/fs/file_system.h"
#include "platform/ui/form.h"
#include "platform/ui/win32/form_window.h"
#include "platform/ui/win32/module_win32.h"
#include "platform/ui/win32/wide_text.h"
#include "platform/ui/win32/win32_ui.h"

#undef MessageBox
#undef GetMessage

namespace platform::ui::win32 {
namespace {

BOOL CALLBACK DisableOne(HWND w, LPARAM param) {
    if (IsWindowVisible(w) && IsWindowEnabled(w)) {
        EnableWindow(w, FALSE);
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(w);
    }
    return TRUE;
}

// The thread's other top-level windows (the host's among them) take no input while a form is up.
std::vector<HWND> DisableThreadWindows() {
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
    return disabled;
}

void EnableAgain(const std::vector<HWND>& windows) {
    for (HWND w : windows) {
        if (IsWindow(w)) EnableWindow(w, TRUE);
    }
}

// A message text's line breaks as the box draws them: a lone carriage return or line feed included.
std::wstring BoxText(const std::string& text) {
    std::wstring in = Wide(text), out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'\r') {
            out += L"\r\n";
            if (i + 1 < in.size() && in[i + 1] == L'\n') ++i;
        } else if (in[i] == L'\n') {
            out += L"\r\n";
        } else {
            out += in[i];
        }
    }
    return out;
}

}  // namespace

Win32Ui::Win32Ui() : previous_(&Current()) { SetCurrent(this); }

Win32Ui::~Win32Ui() {
    if (GetMousePointer() == kHourglass) SetWaitCursorShown(false);
    SetCurrent(previous_);
}

std::vector<WindowHandle> Win32Ui::OpenWindows() const {
    std::vector<WindowHandle> handles;
    for (FormWindow* w : open_) handles.push_back(w->Handle());
    return handles;
}

MsgBoxResult Win32Ui::MsgBox(const std::string& text, int32_t style, const std::string& title) {
    WindowScope scope;
    HWND owner = open_.empty() ? GetActiveWindow() : open_.back()->Handle();
    UINT flags = static_cast<UINT>(style & (kButtonsMask | kIconMask | kDefaultButton2 | kDefaultButton3));
    flags |= MB_SETFOREGROUND;
    if (owner == nullptr) flags |= MB_TASKMODAL;
    // The wait cursor is not for a question the user must answer.
    bool waiting = WaitCursorShown();
    SetWaitCursorShown(false);
    // The box's own buttons and their numbers are the platform's: the answers come back as they are.
    int answer = MessageBoxW(owner, BoxText(text).c_str(), Wide(TitleOrApp(title)).c_str(), flags);
    SetWaitCursorShown(waiting);
    if (waiting) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (answer >= kOk && answer <= kNo) return static_cast<MsgBoxResult>(answer);
    return CancelAnswerOf(style);
}

void Win32Ui::Deliver(const void* message) {
    const MSG& msg = *static_cast<const MSG*>(message);
    if (!open_.empty() && open_.back()->RouteKey(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void Win32Ui::DoEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit belongs to the outermost loop: leave it for that one.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Deliver(&msg);
    }
}

void Win32Ui::ShowModal(Form& form) {
    form.EnsureLoaded();
    if (!form.Loaded()) return;
    WindowScope scope;
    HWND owner = open_.empty() ? GetActiveWindow() : open_.back()->Handle();
    FormWindow window(form, owner);
    form.MarkShown();
    Dispatch([&] { form.Form_Activate(); });
    if (!form.Shown()) return;
    std::vector<HWND> disabled = DisableThreadWindows();
    open_.push_back(&window);
    window.Show();
    bool quit = false;
    WPARAM quit_code = 0;
    MSG msg;
    while (form.Shown()) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quit_code = msg.wParam;
            break;
        }
        if (got == -1) break;
        Deliver(&msg);
    }
    open_.pop_back();
    // The owner takes input again before this window goes, so that activation returns to it.
    EnableAgain(disabled);
    if (owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
    window.Destroy();
    form.Hide();
    if (quit) PostQuitMessage(static_cast<int>(quit_code));
}

bool Win32Ui::OpenDocument(const std::string& path) {
    const std::optional<std::string> host = platform::fs::FileSystem::Instance().ToHost(path);
    if (!host) return false;
    std::wstring file = Wide(*host);
    for (wchar_t& c : file) {
        if (c == L'/') c = L'\\';
    }
    // The shell may hand the file to an extension that needs COM on this thread; a host has it
    // already (in whatever apartment it chose), a program of ours may not.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No box of the shell's own on failure (the caller says what failed), and the program is started
    // before this returns, even when the process ends right after.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = open_.empty() ? GetActiveWindow() : open_.back()->Handle();
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&info) != FALSE;
    if (SUCCEEDED(com)) CoUninitialize();
    return opened;
}

void Win32Ui::SetMousePointer(MousePointer pointer) {
    Ui::SetMousePointer(pointer);
    bool wait = pointer == kHourglass;
    SetWaitCursorShown(wait);
    SetCursor(LoadCursorW(nullptr, wait ? IDC_WAIT : IDC_ARROW));
}

}  // namespace platform::ui::win32
