// platform/ui/console/console_ui.cpp
#include "platform/ui/console/console_ui.h"

#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <cctype>
#include <cerrno>

#include "platform/ui/form.h"

namespace platform::ui {
namespace {

// Prints each new status text of a shown form as one progress line.
class ProgressPrinter : public FormObserver {
 public:
    // The earlier observer is saved before this one takes its place. Both callbacks forward to it
    // first, so a toolkit binding keeps working while progress is printed.
    ProgressPrinter(Form& form, std::FILE* out) : form_(form), out_(out), previous_(form.Observer()) {
        form_.SetObserver(this);
    }
    ~ProgressPrinter() override { form_.SetObserver(previous_); }
    void ControlChanged(Control& control, Property property) override {
        if (previous_ != nullptr) previous_->ControlChanged(control, property);
        // Captions set before MarkShown are initial labels, not progress, and stay silent.
        if (property != Property::kCaption || control.Kind() != ControlKind::kLabel || !form_.Shown()) return;
        const std::string& text = control.Caption();
        // One last text is kept for the whole form, not per label: A, A, B, A prints three lines.
        if (text.empty() || text == last_) return;
        last_ = text;
        std::fprintf(out_, "[%2d] %s\n", ++steps_, text.c_str());
        std::fflush(out_);
    }
    void FormChanged(Property property) override {
        if (previous_ != nullptr) previous_->FormChanged(property);
    }

 private:
    Form& form_;
    std::FILE* out_;
    FormObserver* previous_;
    std::string last_;
    int steps_ = 0;
};

// Waits until `in` has something to read, or `stop` says to give up (false then). A stop asked for
// just before the read began would otherwise leave the read waiting for a key nobody presses.
bool WaitForInput(std::FILE* in, const std::function<bool()>& stop) {
#ifdef _WIN32
    (void)in;
    return !(stop && stop());  // the console's control events end a read by themselves
#else
    for (;;) {
        if (stop && stop()) return false;
        pollfd fd{fileno(in), POLLIN, 0};
        const int ready = poll(&fd, 1, 100);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // let the read say what is wrong
    }
#endif
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

ConsoleUi::ConsoleUi(Options options) : options_(options) {}

// A forced setting wins; otherwise both streams must be terminals, since the question goes out on
// one and the reply comes in on the other.
bool ConsoleUi::Interactive() const {
    if (options_.interactive >= 0) return options_.interactive == 1;
    return isatty(fileno(options_.in)) && isatty(fileno(options_.out));
}

MsgBoxResult ConsoleUi::MsgBox(const std::string& text, int32_t style, const std::string& title) {
    std::vector<MsgBoxResult> buttons = ButtonsOf(style);
    // A carriage return in a message is a line break, as in the window system's box.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            shown += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            shown += text[i];
        }
    }
    std::fprintf(options_.out, "--- %s ---\n%s\n", TitleOrApp(title).c_str(), shown.c_str());
    MsgBoxResult answer = buttons.front();
    if (buttons.size() > 1) {
        std::string labels;
        for (MsgBoxResult b : buttons) labels += (labels.empty() ? "" : " / ") + ButtonLabel(b);
        if (options_.confirm_questions) {
            answer = DefaultAnswerOf(style);
        } else if (Interactive()) {
            answer = CancelAnswerOf(style);
            for (;;) {
                std::fprintf(options_.out, "[%s]? ", labels.c_str());
                std::fflush(options_.out);
                char line[256];
                // End of input, or a signal that ended the read (Ctrl-C, SIGTERM): Abbrechen.
                if (!WaitForInput(options_.in, stop_) ||
                    std::fgets(line, sizeof line, options_.in) == nullptr) {
                    std::clearerr(options_.in);
                    std::fputc('\n', options_.out);
                    break;
                }
                std::string reply = Lower(line);
                while (!reply.empty() && std::isspace(static_cast<unsigned char>(reply.back())))
                    reply.pop_back();
                bool matched = false;
                for (MsgBoxResult b : buttons) {
                    std::string label = Lower(ButtonLabel(b));
                    if (!reply.empty() && label.compare(0, reply.size(), reply) == 0) {
                        answer = b;
                        matched = true;
                        break;
                    }
                }
                // "n", "nein", "no": the answer that does not go on.
                if (!matched && (reply == "n" || reply == "nein" || reply == "no")) {
                    answer = CancelAnswerOf(style);
                    matched = true;
                }
                if (matched) break;
            }
        } else {
            answer = CancelAnswerOf(style);
        }
        std::fprintf(options_.out, "-> %s\n", ButtonLabel(answer).c_str());
    }
    std::fflush(options_.out);
    return answer;
}

MsgBoxResult ConsoleUi::MsgBoxWithHint(const std::string& text, const BoxHint& hint, int32_t style,
                                       const std::string& title) {
    MsgBoxResult answer = MsgBox(text, style, title);
    if (!hint.english.empty()) PrintHint(hint.english);
    return answer;
}

void ConsoleUi::PrintHint(const std::string& text) {
    std::fprintf(options_.out, "hint: %s\n", text.c_str());
    std::fflush(options_.out);
}

// The printer lives until the function returns, so captions set by the activate handler or by
// on_show are printed as long as the form is shown. It must be installed before MarkShown for
// that.
void ConsoleUi::ShowModal(Form& form) {
    form.EnsureLoaded();
    if (!form.Loaded()) return;
    ProgressPrinter printer(form, options_.out);
    form.MarkShown();
    Dispatch([&] { form.Form_Activate(); });
    // The activate handler may already have closed the form, in which case there is nothing left
    // to act on.
    if (on_show && form.Shown()) on_show(form);
    // If RequestClose returns false the form is hidden all the same, because no later event here
    // could end the modal call.
    if (form.Shown() && !form.RequestClose()) form.Hide();
}

}  // namespace platform::ui
