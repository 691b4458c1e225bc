// platform/ui/qt/qt_ui.cpp
#include "platform/ui/qt/qt_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <optional>

#include "platform/fs/file_system.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/form_window.h"

namespace platform::ui::qt {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QMessageBox::ButtonRole RoleOf(MsgBoxResult b) {
    switch (b) {
        case kOk:
        case kYes:
        case kRetry:
            return QMessageBox::AcceptRole;
        case kNo:
            return QMessageBox::NoRole;
        case kIgnore:
            return QMessageBox::ActionRole;
        default:
            return QMessageBox::RejectRole;
    }
}

QMessageBox::Icon IconOf(int32_t style) {
    switch (style & kIconMask) {
        case kCritical:
            return QMessageBox::Critical;
        case kQuestion:
            return QMessageBox::Question;
        case kExclamation:
            return QMessageBox::Warning;
        case kInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

QtUi::QtUi() : previous_(&Current()) { SetCurrent(this); }

QtUi::~QtUi() {
    if (wait_cursor_) QApplication::restoreOverrideCursor();
    SetCurrent(previous_);
}

MsgBoxResult QtUi::MsgBox(const std::string& text, int32_t style, const std::string& title) {
    return Show(text, "", style, title);
}

MsgBoxResult QtUi::MsgBoxWithHint(const std::string& text, const BoxHint& hint, int32_t style,
                                  const std::string& title) {
    return Show(text, hint.text, style, title);
}

MsgBoxResult QtUi::Show(const std::string& text, const std::string& hint, int32_t style,
                        const std::string& title) {
    // A carriage return in a message is a line break on screen.
    auto fnShown = [](const std::string& s) {
        QString shown = Q(s);
        return shown.replace("\r\n", "\n").replace('\r', '\n');
    };
    QMessageBox box(IconOf(style), Q(TitleOrApp(title)), fnShown(text), QMessageBox::NoButton,
                    open_.empty() ? nullptr : open_.back());
    box.setObjectName("MsgBox");
    if (!hint.empty()) box.setInformativeText(fnShown(hint));
    std::vector<MsgBoxResult> buttons = ButtonsOf(style);
    std::vector<QPushButton*> widgets;
    for (MsgBoxResult b : buttons) {
        QPushButton* w = box.addButton(Q(ButtonLabel(b)), RoleOf(b));
        w->setObjectName(Q(ButtonLabel(b)));
        widgets.push_back(w);
        if (b == DefaultAnswerOf(style)) box.setDefaultButton(w);
        if (b == CancelAnswerOf(style)) box.setEscapeButton(w);
    }
    // The wait cursor is not for a question the user must answer.
    if (wait_cursor_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    // An exception from the test hook must not unwind through Qt's event loop: it closes the box and
    // reaches the caller once the box is gone.
    std::exception_ptr hook_failure;
    if (on_box) {
        QTimer::singleShot(0, &box, [this, &box, &hook_failure] {
            try {
                on_box(box);
            } catch (...) {
                hook_failure = std::current_exception();
                box.reject();
            }
        });
    }
    box.exec();
    if (wait_cursor_) QApplication::restoreOverrideCursor();
    if (hook_failure) std::rethrow_exception(hook_failure);
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (box.clickedButton() == widgets[i]) return buttons[i];
    }
    return CancelAnswerOf(style);
}

void QtUi::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtUi::ShowModal(Form& form) {
    form.EnsureLoaded();
    if (!form.Loaded()) return;
    FormWindow window(form, open_.empty() ? nullptr : open_.back());
    form.MarkShown();
    Dispatch([&] { form.Form_Activate(); });
    if (!form.Shown()) return;
    open_.push_back(&window);
    if (on_shown) {
        QTimer::singleShot(0, &window, [this, &window, &form] { Dispatch([&] { on_shown(window, form); }); });
    }
    window.exec();
    open_.pop_back();
    form.Hide();
}

bool QtUi::OpenDocument(const std::string& path) {
    const std::optional<std::string> host = platform::fs::FileSystem::Instance().ToHost(path);
    if (!host) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(*host)));
}

void QtUi::SetMousePointer(MousePointer pointer) {
    Ui::SetMousePointer(pointer);
    bool wait = pointer == kHourglass;
    if (wait && !wait_cursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!wait && wait_cursor_) QApplication::restoreOverrideCursor();
    wait_cursor_ = wait;
}

}  // namespace platform::ui::qt
