// platform/ui/ui.cpp
#include "platform/ui/ui.h"

#include <exception>

#include "platform/current_error.h"
#include "platform/ui/console/console_ui.h"

namespace platform::ui {
namespace {

// Holds the process's current Ui, the rules that turn a style number into buttons and answers, and
// the barrier that handlers run behind. A null pointer here means the console Ui, which is built
// on first use. Dispatch looks up the current Ui only when it has an error to show, so the box
// appears in whichever Ui is installed at that moment.
Ui* g_current = nullptr;

ConsoleUi& BuiltIn() {
    static ConsoleUi ui{ConsoleUi::Options{}};
    return ui;
}

}  // namespace

std::vector<MsgBoxResult> ButtonsOf(int32_t style) {
    switch (style & kButtonsMask) {
        case kOkCancel:
            return {kOk, kCancel};
        case kAbortRetryIgnore:
            return {kAbort, kRetry, kIgnore};
        case kYesNoCancel:
            return {kYes, kNo, kCancel};
        case kYesNo:
            return {kYes, kNo};
        case kRetryCancel:
            return {kRetry, kCancel};
        default:
            return {kOk};
    }
}

// The result is one of the buttons ButtonsOf returns for the same style, which lets a box tie
// Escape to a real button.
MsgBoxResult CancelAnswerOf(int32_t style) {
    switch (style & kButtonsMask) {
        case kOkCancel:
        case kYesNoCancel:
        case kRetryCancel:
            return kCancel;
        case kAbortRetryIgnore:
            return kAbort;
        case kYesNo:
            return kNo;
        default:
            return kOk;
    }
}

// Style 260 (4 + 256) has the buttons Yes and No and index 1, so No. A third-button default on a
// two-button box falls back to the first button.
MsgBoxResult DefaultAnswerOf(int32_t style) {
    std::vector<MsgBoxResult> buttons = ButtonsOf(style);
    size_t index = (style & kDefaultButton3) ? 2 : (style & kDefaultButton2) ? 1 : 0;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

std::string ButtonLabel(MsgBoxResult button) {
    switch (button) {
        case kOk:
            return "OK";
        case kCancel:
            return "Abbrechen";
        case kAbort:
            return "Abbrechen";
        case kRetry:
            return "Wiederholen";
        case kIgnore:
            return "Ignorieren";
        case kYes:
            return "Ja";
        case kNo:
            return "Nein";
    }
    return "OK";
}

Ui& Current() { return g_current != nullptr ? *g_current : BuiltIn(); }

void SetCurrent(Ui* ui) { g_current = ui; }

bool Dispatch(const std::function<void()>& handler) {
    ErrorValue error;
    try {
        handler();
        return true;
    } catch (...) {
        error = CurrentError();
    }
    // Reporting must not throw either: this is the last point before the toolkit.
    try {
        // The empty title selects the application title. Error 5 with the description "x" reads "5
        // x".
        Current().MsgBox(std::to_string(error.number) + "     " + error.description, kOkOnly, "");
    } catch (...) {
    }
    return false;
}

}  // namespace platform::ui
