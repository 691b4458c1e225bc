// platform/ui/win32/win32_ui.h
// The Windows GUI: the Ui service over plain Win32 and the common controls (version 6, through the
// module's manifest, activated around every window so that it holds inside a host process too).
// ShowModal opens the form's window owned by the innermost open form or else the thread's active
// window, disables the thread's other top-level windows for the call (a host's too) and runs a
// nested message loop until the form is hidden or unloaded. Message boxes are MessageBoxW with the
// style's buttons, icon and default button; DoEvents runs the pending messages; the hourglass is the
// system's wait cursor. A document (the conversion's report) is opened with the program the shell
// has for its kind: ShellExecuteEx's "open" on the file itself, no command line made from its name.
// Geometry is converted from twips by the window's DPI; the windows are
// per-monitor DPI aware and laid out again when they move to a monitor of another DPI.
// No exception crosses into the window system: every window procedure runs handlers via Dispatch.
#pragma once

#include <vector>

#include "platform/ui/ui.h"

struct HWND__;

namespace platform::ui::win32 {

using WindowHandle = HWND__*;

class FormWindow;

class Win32Ui : public Ui {
 public:
    // Makes itself the current Ui; the previous one comes back on destruction.
    Win32Ui();
    ~Win32Ui() override;
    Win32Ui(const Win32Ui&) = delete;
    Win32Ui& operator=(const Win32Ui&) = delete;

    MsgBoxResult MsgBox(const std::string& text, int32_t style = kOkOnly,
                        const std::string& title = "") override;
    void DoEvents() override;
    void ShowModal(Form& form) override;
    void SetMousePointer(MousePointer pointer) override;
    bool CanOpenDocuments() const override { return true; }
    bool OpenDocument(const std::string& path) override;

    // The windows of the forms now shown, innermost last.
    std::vector<WindowHandle> OpenWindows() const;

 private:
    // Keyboard routing of the innermost form window, then the ordinary dispatch.
    void Deliver(const void* msg);

    Ui* previous_;
    std::vector<FormWindow*> open_;
};

// The form window's class name, for tests and scripts that look for it.
constexpr const wchar_t* kFormWindowClass = L"OVSFormWindow";

}  // namespace platform::ui::win32
