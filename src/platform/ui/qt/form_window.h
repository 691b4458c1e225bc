// platform/ui/qt/form_window.h
// The Qt dialog of one shown form: builds a widget per control, named after the control ("lbl(5)"
// for an array element) so that tests find them, and implements FormObserver to keep them in step.
#pragma once

#include <QDialog>
#include <map>

#include "platform/ui/form.h"

namespace platform::ui::qt {

class FormWindow : public QDialog, public FormObserver {
 public:
    FormWindow(Form& form, QWidget* parent);
    ~FormWindow() override;

    Form& form() const { return form_; }
    QWidget* WidgetOf(const Control& control) const;
    // Control name with its index in parentheses for array elements: "lbl(5)", "txtPfad".
    static QString ObjectName(const Control& control);

    void ControlChanged(Control& control, Property property) override;
    void FormChanged(Property property) override;

 protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

 private:
    QWidget* Build(Control& control);
    void Sync(Control& control, Property property);
    void SyncAll();
    void ApplyTabOrder();

    Form& form_;
    std::map<const Control*, QWidget*> widgets_;
    bool syncing_ = false;
};

}  // namespace platform::ui::qt
