// platform/ui/console/console_ui.h
// The headless Ui: message boxes are printed to the error stream; a box with more than an OK button
// is answered with its default button when questions are confirmed (--yes), asked on the terminal
// when there is one, and answered with Cancel otherwise. While a form is shown, the captions its
// labels take (the run's status line) are printed as progress lines. Nothing is drawn.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "platform/ui/ui.h"

namespace platform::ui {

class ConsoleUi : public Ui {
 public:
    struct Options {
        bool confirm_questions = false;  // --yes
        std::FILE* out = stderr;
        std::FILE* in = stdin;
        // -1: ask the host whether `in` and `out` are a terminal; 0 / 1 force it (for tests).
        int interactive = -1;
    };
    explicit ConsoleUi(Options options);
    // Asked while a question waits for its answer: true answers it as Cancel (a stop asked for).
    void SetStopCheck(std::function<bool()> stop) { stop_ = std::move(stop); }

    MsgBoxResult MsgBox(const std::string& text, int32_t style = kOkOnly,
                        const std::string& title = "") override;
    // The box as MsgBox prints it, then the hint's English text as one line "hint: ...".
    MsgBoxResult MsgBoxWithHint(const std::string& text, const BoxHint& hint, int32_t style = kOkOnly,
                                const std::string& title = "") override;
    void DoEvents() override {}
    // Loads and activates the form, prints its progress while `on_show` acts on it (the batch fills
    // the fields and presses the start button), then closes it by its close box if still shown.
    void ShowModal(Form& form) override;

    std::function<void(Form&)> on_show;

 protected:
    // Whether questions are asked on a terminal.
    bool Interactive() const;
    // Prints "hint: `text`" after a box.
    void PrintHint(const std::string& text);

 private:
    Options options_;
    std::function<bool()> stop_;
};

}  // namespace platform::ui
