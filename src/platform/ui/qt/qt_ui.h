// platform/ui/qt/qt_ui.h
// The real GUI: the Ui service over Qt 6 Widgets. ShowModal builds a dialog with one widget per
// control of the form (geometry from twips, 15 twips per pixel), keeps the widgets in step with the
// controls and passes the user's actions back to the controls. Message boxes are modal QMessageBoxes
// with German button labels; DoEvents processes Qt's pending events; the hourglass is Qt's wait
// cursor. No exception crosses into Qt: every slot runs through Dispatch.
// REQUIRES: a QApplication exists while the Ui is used.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

class QDialog;
class QWidget;

namespace platform::ui::qt {

constexpr int kTwipsPerPixel = 15;

class QtUi : public Ui {
 public:
    // Makes itself the current Ui; the previous one comes back on destruction.
    QtUi();
    ~QtUi() override;

    MsgBoxResult MsgBox(const std::string& text, int32_t style = kOkOnly,
                        const std::string& title = "") override;
    // The hint goes into the box's informative text, a paragraph of its own below the message.
    MsgBoxResult MsgBoxWithHint(const std::string& text, const BoxHint& hint, int32_t style = kOkOnly,
                                const std::string& title = "") override;
    void DoEvents() override;
    void ShowModal(Form& form) override;
    void SetMousePointer(MousePointer pointer) override;
    bool CanOpenDocuments() const override { return true; }
    // Hands the file's host path to the desktop (QDesktopServices), which starts the program for it.
    bool OpenDocument(const std::string& path) override;

    // Runs once the dialog of a form is on screen (event loop running): for tests and screenshots.
    std::function<void(QDialog& dialog, Form& form)> on_shown;
    // Runs when a message box is about to show (event loop of the box running); for tests.
    std::function<void(QWidget& box)> on_box;
    // The dialogs now shown, innermost last.
    const std::vector<QDialog*>& open_dialogs() const { return open_; }

 private:
    MsgBoxResult Show(const std::string& text, const std::string& hint, int32_t style,
                      const std::string& title);
    Ui* previous_;
    std::vector<QDialog*> open_;
    bool wait_cursor_ = false;
};

}  // namespace platform::ui::qt
