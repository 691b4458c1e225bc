// platform/ui/scripted/scripted_ui.h
// The Ui for tests: message boxes are answered from a queue and every box is recorded (text, style,
// title as shown), so a test can assert the exact boxes and their order. A shown form is handed to
// the script queued for its name; what the script leaves shown is closed by its close box. DoEvents
// is counted and may run a hook (to act in the middle of a run), the mouse pointer is recorded.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace platform::ui {

class ScriptedUi : public Ui {
 public:
    struct Box {
        std::string text;
        int32_t style = 0;
        std::string title;  // as shown: the application title when none was given
        std::string hint;   // the paragraph below the message, "" for a box without one
    };

    // Makes itself the current Ui; the previous one comes back on destruction.
    ScriptedUi();
    ~ScriptedUi() override;

    // Queues the answer of the next box that has more than one button. A box whose queue is empty
    // is confirmed with its default button.
    void Answer(MsgBoxResult answer) { answers_.push_back(answer); }
    // Queues the script for the next showing of the form named `form_name`.
    void OnShow(const std::string& form_name, std::function<void(Form&)> script);

    MsgBoxResult MsgBox(const std::string& text, int32_t style = kOkOnly,
                        const std::string& title = "") override;
    // Recorded with the message as its text and the hint's own text beside it.
    MsgBoxResult MsgBoxWithHint(const std::string& text, const BoxHint& hint, int32_t style = kOkOnly,
                                const std::string& title = "") override;
    void DoEvents() override;
    void ShowModal(Form& form) override;
    void SetMousePointer(MousePointer pointer) override;
    // Acts as a windowed Ui when `open_documents` is set: OpenDocument records the path and succeeds.
    bool CanOpenDocuments() const override { return open_documents; }
    bool OpenDocument(const std::string& path) override;
    bool open_documents = false;
    const std::vector<std::string>& opened() const { return opened_; }

    const std::vector<Box>& boxes() const { return boxes_; }
    // The texts of the recorded boxes, in order.
    std::vector<std::string> texts() const;
    void ClearBoxes() { boxes_.clear(); }
    int do_events() const { return do_events_; }
    const std::vector<MousePointer>& pointers() const { return pointers_; }
    // Names of the forms shown, in order.
    const std::vector<std::string>& shown() const { return shown_; }
    // Runs at every DoEvents, e.g. to press the close box while a run holds the form.
    std::function<void()> on_do_events;

 private:
    Ui* previous_;
    std::deque<MsgBoxResult> answers_;
    std::map<std::string, std::deque<std::function<void(Form&)>>> scripts_;
    std::vector<Box> boxes_;
    std::vector<MousePointer> pointers_;
    std::vector<std::string> shown_;
    std::vector<std::string> opened_;
    int do_events_ = 0;
};

}  // namespace platform::ui
