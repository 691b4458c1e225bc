// platform/ui/form.h
// A form: a C++ object that owns its controls as members and has its event handlers as member
// functions, like a form module. The controls register themselves in creation order; that order is
// the form's control collection, which LocalizeForm walks. A form is loaded on first use
// (EnsureLoaded runs Form_Load once), shown modally by the Ui, hidden or unloaded by its own code,
// and asked before the window system closes it (Form_QueryUnload may refuse).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/ui/control.h"

namespace platform::ui {

// Watches a form for a toolkit binding; told after every property change.
class FormObserver {
 public:
    virtual ~FormObserver() = default;
    virtual void ControlChanged(Control& control, Property property) = 0;
    // kCaption, kVisible (hidden or unloaded: a modal showing ends), kEnabled.
    virtual void FormChanged(Property property) = 0;
};

// Why a form is asked to close, as the platform's QueryUnload reports it.
enum UnloadMode : int16_t { kFormControlMenu = 0, kFormCode = 1 };

class Form {
 public:
    explicit Form(std::string name);
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    const std::string& Tag() const { return tag_; }
    void SetTag(const std::string& tag) { tag_ = tag; }
    // Client area in twips.
    int32_t ClientWidth() const { return client_width_; }
    int32_t ClientHeight() const { return client_height_; }
    void SetClientSize(int32_t width, int32_t height);

    // The controls in creation order (the control collection).
    const std::vector<Control*>& Controls() const { return controls_; }
    // By name and array index (-1 for a control that stands alone); nullptr when there is none.
    Control* Find(const std::string& name, int16_t index = -1) const;
    // The control with the focus, nullptr when none has it.
    Control* ActiveControl() const { return focus_; }
    void SetActiveControl(Control* control);

    bool Loaded() const { return loaded_; }
    // Loads the form unless it is loaded: runs Form_Load (through Dispatch).
    void EnsureLoaded();
    // Shown: between ShowModal's start and Hide/Unload.
    bool Shown() const { return shown_; }
    void MarkShown();
    // Hides the form; a modal showing returns. The form stays loaded.
    void Hide();
    // Unloads the form (Form_Unload runs); a modal showing returns, the next use loads it afresh.
    void Unload();
    // The window system's close box: asks Form_QueryUnload and unloads unless it refused. True when
    // the form was unloaded.
    bool RequestClose();
    // While false, no user action reaches the form's controls.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Observer for a toolkit binding; nullptr to detach. Not owned.
    void SetObserver(FormObserver* observer) { observer_ = observer; }
    FormObserver* Observer() const { return observer_; }

    // Events, overridden by the form class.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
        (void)cancel;
        (void)unload_mode;
    }
    virtual void Form_Unload() {}

 private:
    friend class Control;
    void Register(Control* control) { controls_.push_back(control); }
    void Notify(Control& control, Property property);
    void NotifyForm(Property property);

    std::string name_;
    std::string caption_;
    std::string tag_;
    int32_t client_width_ = 0, client_height_ = 0;
    std::vector<Control*> controls_;
    Control* focus_ = nullptr;
    FormObserver* observer_ = nullptr;
    bool loaded_ = false;
    bool shown_ = false;
    bool enabled_ = true;
};

// How wide a label may be drawn, in twips: from its left edge to its container's right edge (the
// form's client area for one without), less a margin of kLabelMargin, and never less than its own
// width. A label's text that needs more is cut short on screen, with the whole text in its tooltip.
inline constexpr int32_t kLabelMargin = 120;
int32_t RoomForLabel(const Form& form, const Control& label);

// Elements of a control array, created with the form: lbl(0) .. lbl(9). An index that the array
// does not hold raises error 340 ("Control array element does not exist").
template <class T>
class ControlArray {
 public:
    ControlArray(Form& form, const std::string& name, std::initializer_list<int16_t> indices) {
        for (int16_t i : indices) elements_.emplace(i, std::make_unique<T>(form, name, i));
    }
    ControlArray(Form& form, const std::string& name, int16_t count) {
        for (int16_t i = 0; i < count; ++i) elements_.emplace(i, std::make_unique<T>(form, name, i));
    }
    T& operator()(int16_t index) const {
        auto it = elements_.find(index);
        if (it == elements_.end())
            throw platform::Error(platform::ErrorNumber::kNoControlArrayElement,
                                  "Control array element '" + std::to_string(index) + "' doesn't exist");
        return *it->second;
    }
    int16_t Count() const { return static_cast<int16_t>(elements_.size()); }
    int16_t LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
    int16_t UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }

 private:
    std::map<int16_t, std::unique_ptr<T>> elements_;
};

}  // namespace platform::ui
