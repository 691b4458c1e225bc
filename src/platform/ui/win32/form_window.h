// platform/ui/win32/form_window.h
// The Win32 window of one shown form. Each control is a child window of the form window itself, placed
// by adding up its containers' offsets (a group box passes no notifications on to its parent), and
// shown or enabled only while its containers are; lines are painted by the form window under the
// controls. The window implements FormObserver to keep the children in step with the model and
// passes the user's actions back through the controls' user actions.
// Keys are routed in the model's terms, not by the children's z-order: Tab and Shift+Tab follow the
// TabIndex order over the reachable controls, Return presses the focused command button or else the
// default button, Escape the cancel button or else the close box, arrows move among the option
// buttons of a container; a control that takes keys itself (the directory list) gets them first.
#pragma once

#include <memory>

#include "platform/ui/form.h"
#include "platform/ui/win32/win32_ui.h"

struct tagMSG;

namespace platform::ui::win32 {

class FormWindow : public FormObserver {
 public:
    // Creates the window, hidden, owned by `owner` (nullptr: none).
    FormWindow(Form& form, WindowHandle owner);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    WindowHandle Handle() const;
    Form& GetForm() const;
    // Shows and activates the window, focus on the first reachable control in tab order.
    void Show();
    // Destroys the window; the form stays as it is.
    void Destroy();
    // The dialog keys of a message taken off the thread's queue; true when consumed.
    bool RouteKey(const tagMSG& msg);
    // The child window of a control, nullptr for one without (lines, plain frames).
    WindowHandle WindowOf(const Control& control) const;

    void ControlChanged(Control& control, Property property) override;
    void FormChanged(Property property) override;

    struct Impl;

 private:
    std::unique_ptr<Impl> impl_;
};

// Whether the hourglass is up: the form windows show it over themselves while it is.
void SetWaitCursorShown(bool shown);
bool WaitCursorShown();

}  // namespace platform::ui::win32
