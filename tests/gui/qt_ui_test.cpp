// Tests of the Qt binding over a small form: widgets built from the controls, kept in step, user
// actions passed back, close box asked, message boxes with German buttons. Runs offscreen.
#include "platform/ui/qt/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "platform/error.h"
#include "platform/ui/form.h"
#include "testlib/product/gui_app.h"

namespace platform::ui::qt {
namespace {

using testlib::App;

class Sample : public Form {
 public:
    Sample() : Form("FSample") {
        SetCaption("Prüfung");
        SetClientSize(4500, 3000);
        lblInfo.Place(nullptr, 150, 150, 3000, 300);
        lblInfo.SetCaption("Bereit");
        txtName.Place(nullptr, 150, 600, 3000, 300);
        pgs.Place(nullptr, 150, 1050, 3000, 150);
        pgs.SetMax(1);
        cmdGo.Place(nullptr, 150, 1500, 1500, 375);
        cmdGo.SetCaption("Starten");
        cmdGo.on_click = [this] {
            answer = Current().MsgBox("Wollen Sie trotzdem weiter machen?", kOkCancel, "Question");
            lblInfo.SetCaption("Läuft: " + txtName.Text());
            pgs.SetValue(1);
            throw platform::Error(76, "Path not found");  // must stop at the dispatch
        };
    }
    void Form_QueryUnload(int16_t& cancel, int16_t) override { cancel = refuse ? 1 : 0; }
    Label lblInfo{*this, "lblInfo"};
    TextBox txtName{*this, "txtName"};
    ProgressBar pgs{*this, "pgs"};
    CommandButton cmdGo{*this, "cmdGo"};
    MsgBoxResult answer = kOk;
    bool refuse = true;
};

TEST(QtUiTest, WidgetsFollowTheFormAndActionsReachTheHandlers) {
    App();
    QtUi ui;
    Sample form;
    std::vector<std::string> boxes;
    ui.on_box = [&](QWidget& w) {
        auto& box = static_cast<QMessageBox&>(w);
        boxes.push_back(box.windowTitle().toStdString() + ": " + box.text().toStdString());
        if (boxes.size() == 1) {
            box.findChild<QPushButton*>("Abbrechen")->click();
        } else {
            box.findChild<QPushButton*>("OK")->click();
        }
    };
    bool checked = false;
    ui.on_shown = [&](QDialog& dialog, Form&) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Prüfung");
        EXPECT_EQ(dialog.size(), QSize(300, 200));  // 15 twips per pixel
        auto* label = dialog.findChild<QLabel*>("lblInfo");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), QRect(10, 10, 200, 20));
        dialog.findChild<QLineEdit*>("txtName")->setText("x");  // programmatic: not a user edit
        EXPECT_EQ(form.txtName.Text(), "");
        form.txtName.SetText("Anlage Süd");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtName")->text().toStdString(), "Anlage Süd");
        dialog.findChild<QPushButton*>("cmdGo")->click();
        EXPECT_EQ(form.answer, kCancel);
        EXPECT_EQ(label->text().toStdString(), "Läuft: Anlage Süd");
        EXPECT_EQ(dialog.findChild<QProgressBar*>("pgs")->value(),
                  dialog.findChild<QProgressBar*>("pgs")->maximum());
        // The close box is refused while the form says so, then accepted.
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        form.refuse = false;
        checked = true;
        dialog.close();
    };
    ui.ShowModal(form);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Question: Wollen Sie trotzdem weiter machen?",
                                               "OVSClientServerToSingle: 76     Path not found"}));
}

TEST(QtUiTest, TheHourglassIsQtsWaitCursor) {
    App();
    QtUi ui;
    ui.SetMousePointer(kHourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.SetMousePointer(kDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace platform::ui::qt
