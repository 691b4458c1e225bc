// testlib/product/win32_driver.h
// Drives Win32 windows from a test thread, as a user or a script would: windows found by class and
// text, keys typed through the system's input queue, buttons clicked, text read back, and the
// screen's picture of a window saved as a bitmap. Waits poll for what the user would see and give up
// after a generous limit with a message naming what never came.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct HWND__;

namespace testlib {

using Window = HWND__*;

// Polls `done` until it holds; false after 20 s.
bool WaitFor(const std::function<bool()>& done);

// A visible top-level window of this process with the class and exactly this title (any title when
// empty); waits for it.
Window WaitForTopLevel(const std::wstring& cls, const std::wstring& title);
// Whose windows a search looks at: the test's own, or every process's (a script host's, say).
enum class Owner { kThisProcess, kAnyProcess };
// The visible top-level windows of class `cls`, in z-order (topmost first).
std::vector<Window> TopLevels(const std::wstring& cls, Owner owner = Owner::kThisProcess);
// The id of the process that made the window.
unsigned long ProcessOf(Window window);
// Direct or nested children of `parent` of class `cls` (case-blind), in z-order.
std::vector<Window> Children(Window parent, const std::wstring& cls);
// The child of that class whose text is `text`; nullptr when none.
Window Child(Window parent, const std::wstring& cls, const std::wstring& text);
// A child by control id.
Window ChildById(Window parent, int id);
std::wstring Text(Window window);
std::wstring ClassOf(Window window);
bool Visible(Window window);
bool Enabled(Window window);
// The window with the keyboard focus in the thread that owns `window`.
Window Focused(Window window);
// Left, top, width, height of the window on the screen in pixels.
std::vector<int> Rect(Window window);

// Presses a button as the user does, queued for the window's thread (a handler that opens a modal
// box does not block the caller).
void Click(Window button);
// Key strokes through the input queue to the foreground window; `shift` holds Shift around them.
void PressKey(int virtual_key, bool shift = false);
// Characters typed into the focused window (umlauts as they are).
void Type(const std::wstring& text);
// A left (or right) mouse button press and release at a point of the window's client area.
void MouseClick(Window window, int x, int y, bool right = false);
// Brings the window to the front so that keys reach it.
void Activate(Window window);

// A message box's text (its longest static text).
std::wstring BoxText(Window box);
// Answers a message box with the button of that id (IDYES, IDNO, ...) when it has one, else with
// Return (its default button), and waits until it has gone.
void Answer(Window box, int button_id);
// A push button of `parent` that shows an icon, or else the one with the text `fallback` (where the
// system has no such icon); nullptr when neither is there.
Window PictureButton(Window parent, const std::wstring& fallback);

// Runs `show` (a modal showing) on this thread while `drive` acts on its windows from another. When
// `drive` returns, early on a failed assertion too, and the showing has not ended after the wait of
// WaitFor, the windows still open (forms of class `form_class`
// and message boxes) are asked to close until `show` returns, so that a failure never hangs the run.
void ShowWhileDriving(const std::function<void()>& show, const std::function<void()>& drive,
                      const std::wstring& form_class);

// The screen's picture of the window, frame included, as a 24-bit BMP file; false when it failed.
bool SaveScreenshot(Window window, const std::string& bmp_path);

}  // namespace testlib
