// platform/ui/control.cpp
#include "platform/ui/control.h"

#include "platform/error.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"

namespace platform::ui {
namespace {

platform::Error NoSuchProperty() {
    return platform::Error(platform::ErrorNumber::kNoSuchPropertyOrMethod,
                           "Object doesn't support this property or method");
}
platform::Error InvalidValue() {
    return platform::Error(platform::ErrorNumber::kInvalidPropertyValue, "Invalid property value");
}

}  // namespace

// The switch has no default, so the compiler can warn when a new kind lacks a name; the empty
// string is only for values outside the enum.
const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::kLabel:
            return "Label";
        case ControlKind::kTextBox:
            return "TextBox";
        case ControlKind::kFrame:
            return "Frame";
        case ControlKind::kOptionButton:
            return "OptionButton";
        case ControlKind::kCommandButton:
            return "CommandButton";
        case ControlKind::kProgressBar:
            return "ProgressBar";
        case ControlKind::kImage:
            return "Image";
        case ControlKind::kLine:
            return "Line";
        case ControlKind::kDriveListBox:
            return "DriveListBox";
        case ControlKind::kDirListBox:
            return "DirListBox";
        case ControlKind::kListView:
            return "ListView";
        case ControlKind::kTabStrip:
            return "TabStrip";
    }
    return "";
}

// This runs before the derived class is constructed, so Register must not count on overrides such
// as CanFocus; it gets a pointer to an object still being built.
Control::Control(Form& form, ControlKind kind, std::string name, int16_t index)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index) {
    form_.Register(this);
}

// Setters store the new value before calling this, so an observer that reads the control back sees
// the new state.
void Control::Changed(Property property) { form_.Notify(*this, property); }

void Control::SetTag(const std::string& tag) {
    tag_ = tag;
    Changed(Property::kTag);
}

void Control::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A disabled control cannot keep the focus. It is given up before the kEnabled notice, so the
    // observer sees both changes together.
    if (!enabled && HasFocus()) form_.SetActiveControl(nullptr);
    Changed(Property::kEnabled);
}

void Control::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Changed(Property::kVisible);
}

void Control::SetTabIndex(int16_t tab_index) {
    tab_index_ = tab_index;
    Changed(Property::kTabIndex);
}

// Container and position change under a single notice, so an observer never sees the new container
// with the old coordinates.
void Control::Place(Control* container, int32_t left, int32_t top, int32_t width, int32_t height) {
    container_ = container;
    geometry_ = Twips{left, top, width, height};
    Changed(Property::kGeometry);
}

// Walks outward through the containers: a button in a disabled frame is unreachable although its
// own flag is still true.
bool Control::Reachable() const {
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->enabled_ || !c->visible_) return false;
    }
    return form_.Enabled();
}

void Control::SetFocus() {
    if (!CanFocus()) throw NoSuchProperty();
    if (!Reachable())
        throw platform::Error(platform::ErrorNumber::kInvalidArgument, "Invalid procedure call or argument");
    form_.SetActiveControl(this);
}

bool Control::HasFocus() const { return form_.ActiveControl() == this; }

const std::string& Control::Caption() const {
    if (!HasCaption()) throw NoSuchProperty();
    return caption_;
}

void Control::SetCaption(const std::string& caption) {
    if (!HasCaption()) throw NoSuchProperty();
    caption_ = caption;
    Changed(Property::kCaption);
}

void TextBox::SetText(const std::string& text) {
    text_ = text;
    Changed(Property::kText);
}

void TextBox::SetLocked(bool locked) {
    locked_ = locked;
    // Locking has no property of its own: on kEnabled an observer must read Locked as well as
    // Enabled.
    Changed(Property::kEnabled);
}

bool TextBox::Type(const std::string& text) {
    // The lock binds only the user's typing; SetText from code ignores it.
    if (locked_ || !Reachable()) return false;
    SetText(text);
    return true;
}

bool CommandButton::Click() {
    if (!Reachable()) return false;
    // A reachable button without a handler still counts as pressed and returns true.
    if (on_click) Dispatch(on_click);
    return true;
}

void OptionButton::SetValue(bool value) {
    if (value) {
        // The others are cleared before this one is set, so observers never see two selected in
        // one container. Each cleared button sends a notice but does not run its on_click. Passing
        // false skips this and can leave the group with no selection.
        for (Control* c : Parent().Controls()) {
            auto* other = dynamic_cast<OptionButton*>(c);
            if (other != nullptr && other != this && other->Container() == Container() && other->value_) {
                other->value_ = false;
                other->Changed(Property::kValue);
            }
        }
    }
    value_ = value;
    Changed(Property::kValue);
}

bool OptionButton::Click() {
    if (!Reachable()) return false;
    SetValue(true);
    // Runs on every click, even if the button was already selected.
    if (on_click) Dispatch(on_click);
    return true;
}

void ProgressBar::SetMin(float min) {
    // The check comes before any change, so a failed call leaves the bar as it was. Moving a range
    // from 0..100 to 200..300 therefore needs SetMax first.
    if (min > max_) throw InvalidValue();
    min_ = min;
    if (value_ < min_) value_ = min_;
    Changed(Property::kValue);
}

void ProgressBar::SetMax(float max) {
    if (max < min_) throw InvalidValue();
    max_ = max;
    // The value is pulled into the new range instead of raising an error: at 80, SetMax(50) leaves
    // it at 50.
    if (value_ > max_) value_ = max_;
    Changed(Property::kValue);
}

void ProgressBar::SetValue(float value) {
    if (value < min_ || value > max_) throw InvalidValue();
    value_ = value;
    Changed(Property::kValue);
}

// Sends one notice for all five fields; assigning the public fields directly sends none.
void Line::Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, Colour c) {
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
    colour = c;
    Changed(Property::kGeometry);
}

}  // namespace platform::ui
