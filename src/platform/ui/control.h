// platform/ui/control.h
// The intrinsic controls of a form, toolkit-neutral: each is an object owned by its form (as a member
// of the form class), named as in the form design ("txtSingleName", element 3 of "lbl"), with the
// properties the form logic reads and writes. Geometry is in twips relative to the container.
// A toolkit binding (Qt) or a test script watches the form through its FormObserver and acts on the
// controls through their user actions (Click, PressKey, ...), which run the event handlers through
// Dispatch, the last catch point. Property setters behave as on the platform: a value that the
// control cannot take raises platform::Error (380 invalid property value, 438 no such property).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Form;

// What changed, for the observer that keeps a toolkit's widgets in step.
enum class Property {
    kText,
    kCaption,
    kTag,
    kValue,
    kEnabled,
    kVisible,
    kGeometry,
    kTabIndex,
    kFocus,
    kList
};

// The kinds of control a form can hold. A toolkit binding switches over them, so a kind it does not
// build is a compiler warning, never a blank widget.
enum class ControlKind {
    kLabel,
    kTextBox,
    kFrame,
    kOptionButton,
    kCommandButton,
    kProgressBar,
    kImage,
    kLine,
    kDriveListBox,
    kDirListBox,
    kListView,
    kTabStrip
};

// The platform's type name of a kind: "Label", "TextBox", ..., as TypeName gives it.
const char* KindName(ControlKind kind);

// Left, top, width, height in twips (15 twips per pixel at 96 dpi).
struct Twips {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

class Control {
 public:
    // Registers the control with `form`; `index` is its element number in a control array, -1 when
    // it stands alone.
    Control(Form& form, ControlKind kind, std::string name, int16_t index = -1);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    int16_t Index() const { return index_; }
    ControlKind Kind() const { return kind_; }
    // The platform's type name: "Label", "TextBox", "Frame", "OptionButton", "CommandButton",
    // "ProgressBar", "Image", "Line", "DriveListBox", "DirListBox", "ListView", "TabStrip".
    std::string TypeName() const { return KindName(kind_); }
    Form& Parent() const { return form_; }
    // The frame the control sits in, nullptr for the form itself.
    Control* Container() const { return container_; }

    const std::string& Tag() const { return tag_; }
    void SetTag(const std::string& tag);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    int16_t TabIndex() const { return tab_index_; }
    void SetTabIndex(int16_t tab_index);
    const Twips& Geometry() const { return geometry_; }
    // Places the control in `container` (nullptr: the form) at the position given in twips.
    void Place(Control* container, int32_t left, int32_t top, int32_t width, int32_t height);

    // Only controls that can take the focus (text boxes, buttons, lists) accept it; a disabled or
    // hidden one raises error 5, as on the platform.
    virtual bool CanFocus() const { return false; }
    void SetFocus();
    bool HasFocus() const;
    // Enabled and visible, and so is every container up to the form: the user can reach it.
    bool Reachable() const;

    // Controls without a caption (text box, progress bar, lists) raise error 438 here.
    virtual bool HasCaption() const { return false; }
    const std::string& Caption() const;
    void SetCaption(const std::string& caption);

 protected:
    void Changed(Property property);

 private:
    Form& form_;
    ControlKind kind_;
    std::string name_;
    int16_t index_;
    Control* container_ = nullptr;
    std::string tag_;
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    int16_t tab_index_ = 0;
    Twips geometry_;
};

class Label : public Control {
 public:
    Label(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kLabel, std::move(name), index) {}
    bool HasCaption() const override { return true; }
};

class Frame : public Control {
 public:
    Frame(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kFrame, std::move(name), index) {}
    bool HasCaption() const override { return true; }
    // BorderStyle: false draws neither border nor caption (a plain container).
    bool border = true;
};

class TextBox : public Control {
 public:
    TextBox(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kTextBox, std::move(name), index) {}
    bool CanFocus() const override { return true; }
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    // Locked: shown on the button face, not editable by the user.
    bool Locked() const { return locked_; }
    void SetLocked(bool locked);
    // The user types: replaces the text unless the box is locked or unreachable. True when done.
    bool Type(const std::string& text);

 private:
    std::string text_;
    bool locked_ = false;
};

class CommandButton : public Control {
 public:
    CommandButton(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kCommandButton, std::move(name), index) {}
    bool HasCaption() const override { return true; }
    bool CanFocus() const override { return true; }
    // The dialog's default button (Enter) and cancel button (Escape).
    bool Default() const { return default_; }
    bool Cancel() const { return cancel_; }
    void SetDefault(bool on) { default_ = on; }
    void SetCancel(bool on) { cancel_ = on; }
    // Name of the picture resource shown on the button instead of a caption, "" for none.
    std::string picture;

    std::function<void()> on_click;
    // The user presses the button: runs on_click when the button is reachable. True when it ran.
    bool Click();

 private:
    bool default_ = false;
    bool cancel_ = false;
};

class OptionButton : public Control {
 public:
    OptionButton(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kOptionButton, std::move(name), index) {}
    bool HasCaption() const override { return true; }
    bool CanFocus() const override { return true; }
    bool Value() const { return value_; }
    // Selecting one clears the other option buttons of the same container.
    void SetValue(bool value);
    std::function<void()> on_click;
    // The user selects the button: when reachable, selects it and runs on_click. True when done.
    bool Click();

 private:
    bool value_ = false;
};

// The common-controls progress bar; Min, Max and Value are single precision. A Value outside
// Min..Max raises error 380 and leaves the bar as it was.
class ProgressBar : public Control {
 public:
    ProgressBar(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kProgressBar, std::move(name), index) {}
    float Min() const { return min_; }
    float Max() const { return max_; }
    float Value() const { return value_; }
    void SetMin(float min);
    void SetMax(float max);
    void SetValue(float value);

 private:
    float min_ = 0, max_ = 100, value_ = 0;
};

// A picture from the product's resources, by name.
class Image : public Control {
 public:
    Image(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kImage, std::move(name), index) {}
    std::string picture;
};

// A straight line; the colour is one of the system colours that give separators their etched look.
class Line : public Control {
 public:
    enum class Colour { kButtonShadow, kButtonHighlight };
    Line(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kLine, std::move(name), index) {}
    // End points in twips, relative to the container.
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour = Colour::kButtonShadow;
    void Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, Colour c);
};

// A column header of a list view or a tab of a tab strip: localised through its Tag.
struct HeaderItem {
    std::string text;
    std::string tag;
};

class ListView : public Control {
 public:
    ListView(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kListView, std::move(name), index) {}
    bool CanFocus() const override { return true; }
    std::vector<HeaderItem> column_headers;
};

class TabStrip : public Control {
 public:
    TabStrip(Form& form, std::string name, int16_t index = -1)
        : Control(form, ControlKind::kTabStrip, std::move(name), index) {}
    bool CanFocus() const override { return true; }
    std::vector<HeaderItem> tabs;
};

}  // namespace platform::ui
