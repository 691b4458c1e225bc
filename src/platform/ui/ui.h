// platform/ui/ui.h
// The Ui service: what the window system offers the form logic. Message boxes with the platform's
// button and icon constants and results, letting pending window messages run (DoEvents), the screen's
// mouse pointer, and showing a form modally. One Ui is current per process (the Qt GUI, the console
// or a test script); the product reaches it through Current().
// Event handlers run through Dispatch, the last catch point: an error that leaves a handler is shown
// in a box and the form stays usable; nothing propagates into the toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Form;

// Buttons, icons and default button, to be added together as on the platform.
enum MsgBoxStyle : int32_t {
    kOkOnly = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5,
    kCritical = 16,
    kQuestion = 32,
    kExclamation = 48,
    kInformation = 64,
    kDefaultButton2 = 256,
    kDefaultButton3 = 512,
};
constexpr int32_t kButtonsMask = 7;
constexpr int32_t kIconMask = 112;

// The button that closed a box.
enum MsgBoxResult : int32_t { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

enum MousePointer : int16_t { kDefault = 0, kArrow = 1, kHourglass = 11 };

// The buttons of a style, in the order they stand in the box, and the answer of Escape / no answer.
std::vector<MsgBoxResult> ButtonsOf(int32_t style);
MsgBoxResult CancelAnswerOf(int32_t style);
// The button that Enter presses: the first, or the one kDefaultButton2/3 names.
MsgBoxResult DefaultAnswerOf(int32_t style);
// "OK", "Abbrechen", "Ja", "Nein", ... as the German platform labels them.
std::string ButtonLabel(MsgBoxResult button);

// What a box's message cannot say by itself: the cause found and its fix. `text` is in the user's
// language for a window; `english` is what the console prints as its "hint:" line, one wording for
// scripts whatever the language.
struct BoxHint {
    std::string text;
    std::string english;
    bool empty() const { return text.empty() && english.empty(); }
};

class Ui {
 public:
    virtual ~Ui() = default;

    // Shows a modal box and returns the button pressed. An empty title shows the application title.
    virtual MsgBoxResult MsgBox(const std::string& text, int32_t style = kOkOnly,
                                const std::string& title = "") = 0;
    // A box with its message and, where `hint` is not empty, the hint as a second paragraph below
    // it (the console prints it as a line of its own after the box). The message stays the first text.
    virtual MsgBoxResult MsgBoxWithHint(const std::string& text, const BoxHint& hint, int32_t style = kOkOnly,
                                        const std::string& title = "") {
        return MsgBox(hint.text.empty() ? text : text + "\r\r" + hint.text, style, title);
    }
    // Lets the window system process the pending messages once.
    virtual void DoEvents() = 0;
    // Shows `form` modally (loading it first) and returns when it is hidden or unloaded.
    virtual void ShowModal(Form& form) = 0;

    // Whether OpenDocument can show a document to the user: a windowed Ui can, the console cannot (a
    // headless run prints the path instead, and must never start a program).
    virtual bool CanOpenDocuments() const { return false; }
    // Opens the file at `path` (a path as the product speaks it) with the program the desktop has for
    // its kind, without waiting for it. The path goes to the desktop as one argument, never through a
    // shell. False when nothing could be started.
    virtual bool OpenDocument(const std::string& path) {
        (void)path;
        return false;
    }

    MousePointer GetMousePointer() const { return mouse_pointer_; }
    virtual void SetMousePointer(MousePointer pointer) { mouse_pointer_ = pointer; }

    // The title of boxes that name none: the library's application title.
    const std::string& AppTitle() const { return app_title_; }
    void SetAppTitle(const std::string& title) { app_title_ = title; }
    std::string TitleOrApp(const std::string& title) const { return title.empty() ? app_title_ : title; }

 private:
    MousePointer mouse_pointer_ = kDefault;
    std::string app_title_ = "OVSClientServerToSingle";
};

// The process's Ui. Until one is set, a console Ui: boxes on stderr, questions asked on a terminal
// and answered Cancel without one.
Ui& Current();
// Makes `ui` current (not owned); nullptr goes back to the built-in console Ui.
void SetCurrent(Ui* ui);

// Runs an event handler of `form`. An error leaving it is shown with the common box (number, five
// blanks, description; OK only; the application title) and goes no further. False when it failed.
bool Dispatch(const std::function<void()>& handler);

}  // namespace platform::ui
