#include <windows.h>

#include "app/ovs_convert/stop_signals.h"
#include "support/stop_request.h"

#ifdef OVS_HAVE_WIN32_UI
#include "platform/ui/win32/win32_ui.h"
#endif

namespace ovs_convert {

namespace {

// Ctrl-C and Ctrl-Break ask for a stop. Closing the console, logging off and shutting down end the
// process once this returns: the stop is asked for and the run given a few seconds to reach it (a
// commit cut short is finished or undone by the next run in any case).
BOOL WINAPI OnControlEvent(DWORD event) {
    support::RequestStop();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4000);
    return TRUE;
}

#ifdef OVS_HAVE_WIN32_UI
// The topmost enabled window of ours on this thread: the dialog that waits for the user (a message
// box above it disables it, and is left to the user).
BOOL CALLBACK FindIdleDialog(HWND hwnd, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd) &&
        lstrcmpW(name, platform::ui::win32::kFormWindowClass) == 0) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK WatchForStop(HWND, UINT, UINT_PTR, DWORD) {
    if (!support::StopRequested()) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindIdleDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog != nullptr) PostMessageW(dialog, WM_CLOSE, 0, 0);
}
#endif

}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(OnControlEvent, TRUE); }

void CloseIdleDialogsOnStop() {
#ifdef OVS_HAVE_WIN32_UI
    SetTimer(nullptr, 0, 200, WatchForStop);
#endif
}

}  // namespace ovs_convert
