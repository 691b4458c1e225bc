// platform/ui/form.cpp
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/ui.h"

namespace platform::ui {

Form::Form(std::string name) : name_(std::move(name)) {}

void Form::SetCaption(const std::string& caption) {
    caption_ = caption;
    NotifyForm(Property::kCaption);
}

void Form::SetClientSize(int32_t width, int32_t height) {
    client_width_ = width;
    client_height_ = height;
    NotifyForm(Property::kGeometry);
}

Control* Form::Find(const std::string& name, int16_t index) const {
    for (Control* c : controls_) {
        if (c->Name() == name && c->Index() == index) return c;
    }
    return nullptr;
}

void Form::SetActiveControl(Control* control) {
    Control* old = focus_;
    focus_ = control;
    if (old != nullptr && old != control) Notify(*old, Property::kFocus);
    if (control != nullptr) Notify(*control, Property::kFocus);
}

void Form::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    Dispatch([this] { Form_Load(); });
}

void Form::MarkShown() {
    shown_ = true;
    NotifyForm(Property::kVisible);
}

void Form::Hide() {
    if (!shown_) return;
    shown_ = false;
    NotifyForm(Property::kVisible);
}

void Form::Unload() {
    if (!loaded_ && !shown_) return;
    Dispatch([this] { Form_Unload(); });
    loaded_ = false;
    shown_ = false;
    focus_ = nullptr;
    NotifyForm(Property::kVisible);
}

bool Form::RequestClose() {
    int16_t cancel = 0;
    Dispatch([&] { Form_QueryUnload(cancel, kFormControlMenu); });
    if (cancel != 0) return false;
    Unload();
    return true;
}

void Form::SetEnabled(bool enabled) {
    enabled_ = enabled;
    NotifyForm(Property::kEnabled);
}

void Form::Notify(Control& control, Property property) {
    if (observer_ != nullptr) observer_->ControlChanged(control, property);
}

void Form::NotifyForm(Property property) {
    if (observer_ != nullptr) observer_->FormChanged(property);
}

int32_t RoomForLabel(const Form& form, const Control& label) {
    const Control* container = label.Container();
    const int32_t right = container != nullptr ? container->Geometry().width : form.ClientWidth();
    return std::max(label.Geometry().width, right - label.Geometry().left - kLabelMargin);
}

}  // namespace platform::ui
