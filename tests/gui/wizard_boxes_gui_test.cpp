// The wizard's boxes in the real GUI, offscreen: a failed setup with its cause below the message,
// the question before replacing files, and the end box of a run with warnings with the status line
// cut short at its container's edge. Each box is kept as a picture in the artifact directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "entry/Connect.h"
#include "platform/ui/qt/qt_ui.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/gui_app.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::App;

struct SeenBox {
    std::string title, text, hint;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class WizardBoxesGuiTest : public testlib::WizardTest {
 protected:
    // Records every box, keeps a picture of the first whose title or text begins with `shot_of` as
    // `shot`, and answers each with `answer` where it has that button (else its default).
    void Watch(platform::ui::qt::QtUi& ui, const std::string& shot_of, const std::string& shot,
               const char* answer = "Abbrechen") {
        ui.on_box = [this, &ui, shot_of, shot, answer](QWidget& w) {
            (void)ui;
            auto& box = static_cast<QMessageBox&>(w);
            SeenBox seen{box.windowTitle().toStdString(), box.text().toStdString(),
                         box.informativeText().toStdString(), box.icon()};
            boxes_.push_back(seen);
            if (!shot.empty() && (seen.title.rfind(shot_of, 0) == 0 || seen.text.rfind(shot_of, 0) == 0)) {
                box.adjustSize();
                box.grab().save(QString::fromStdString(testlib::ArtifactDir() + "/" + shot));
            }
            if (auto* b = box.findChild<QPushButton*>(answer); b != nullptr)
                b->click();
            else if (auto* no = box.findChild<QPushButton*>("Nein"); no != nullptr)
                no->click();  // the end box offers to open the report: a test opens nothing
            else
                box.defaultButton()->click();
        };
    }
    std::vector<SeenBox> boxes_;
};

TEST_F(WizardBoxesGuiTest, AFailedSetupShowsItsCauseAsASecondParagraph) {
    App();
    struct Case {
        const char* why;
        std::function<void(WizardBoxesGuiTest&)> setup;
        const char* client;
        std::string message, hint;  // the hint: a part of it
        const char* shot;
    };
    const Case kCases[] = {
        {"a project name not registered", [](WizardBoxesGuiTest&) {}, "Clinet",
         "Die angegebene Client Projekt ist nicht vorhanden.",
         "Kein Projekt 'Clinet' mit einem Wert \"Path\" ist in", "box-513-hint.png"},
        {"the environment's key without its install path",
         [](WizardBoxesGuiTest& t) { t.WriteMachine(testlib::kBase, "Path", ""); }, "Client",
         "Die OrvellaStudio Pfad konnte nicht gelesen werden.",
         "Der Schlüssel HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0 in ", "box-508-hint.png"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        boxes_.clear();
        c.setup(*this);
        platform::ui::qt::QtUi ui;
        Watch(ui, c.message, c.shot);
        ui.on_shown = [&](QDialog& dialog, platform::ui::Form& form) {
            FillPair(static_cast<FCentral&>(form));
            dialog.findChild<QPushButton*>("cmdConvert")->click();
            if (form.Shown()) dialog.findChild<QPushButton*>("cmdCancel")->click();
        };
        Connect connect;
        EXPECT_EQ(connect.ConvertClientServerToSingle(c.client, "Server"), "");
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].title, "Information");
        EXPECT_EQ(boxes_[0].text, c.message);  // the message table's text, alone in the first paragraph
        EXPECT_NE(boxes_[0].hint.find(c.hint), std::string::npos) << boxes_[0].hint;
        EXPECT_NE(boxes_[0].hint.find(tmp_.File("registry.reg")), std::string::npos) << boxes_[0].hint;
    }
}

TEST_F(WizardBoxesGuiTest, TheOverwriteQuestionCarriesTheQuestionIconAndNamesTheFiles) {
    App();
    for (int i = 1; i <= 14; ++i)
        Touch("C:\\Voll\\Alt" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".frm");
    platform::ui::qt::QtUi ui;
    Watch(ui, "Die ausgewählte Verzeichnis", "box-506.png");
    ui.on_shown = [&](QDialog& dialog, platform::ui::Form& form) {
        FillPair(static_cast<FCentral&>(form), "C:\\Voll");
        dialog.findChild<QPushButton*>("cmdConvert")->click();
        dialog.findChild<QPushButton*>("cmdCancel")->click();
    };
    Connect connect;
    EXPECT_EQ(connect.ConvertClientServerToSingle("Client", "Server"), "");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes_[0].title, "Client/Server Projekt to Single Projekt");
    EXPECT_NE(boxes_[0].text.find("Alt10.frm und 4 weitere\n"), std::string::npos) << boxes_[0].text;
    EXPECT_NE(boxes_[0].text.find("C:\\Voll.backup-JJJJMMTT-HHMMSS"), std::string::npos);
    EXPECT_FALSE(fs().FileExists("C:\\Voll\\Anlage.ovs"));  // cancelled: nothing written
}

TEST_F(WizardBoxesGuiTest, ARunWithWarningsEndsWithTheWarningIconAndTheStatusLineKeepsItsWholeText) {
    App();
    WriteRealPair();
    WriteDesignerPair();
    // A form the client's project lists but does not have: skipped, a warning.
    Touch("C:\\Projekte\\Client\\Client.vbp",
          "Type=Exe\r\nForm=FStart.frm\r\nForm=Fehlt.frm\r\nName=\"Client\"\r\n");
    platform::ui::qt::QtUi ui;
    std::string shown, tooltip;
    int label_right = 0, frame_width = 0;
    Watch(ui, "Info", "box-end-warnings.png", "Nein");
    auto on_box = ui.on_box;
    ui.on_box = [&](QWidget& w) {
        // The status line as it stands under the end box.
        if (!ui.open_dialogs().empty()) {
            QDialog* wizard = ui.open_dialogs().back();
            auto* info = wizard->findChild<QLabel*>("lblInfo");
            shown = info->text().toStdString();
            tooltip = info->toolTip().toStdString();
            label_right = info->geometry().right();
            frame_width = info->parentWidget()->width();
            wizard->grab().save(
                QString::fromStdString(testlib::ArtifactDir() + "/wizard-warnings-status.png"));
        }
        on_box(w);
    };
    ui.on_shown = [&](QDialog& dialog, platform::ui::Form& form) {
        FillPair(static_cast<FCentral&>(form));
        dialog.findChild<QPushButton*>("cmdConvert")->click();
    };
    Connect connect;
    EXPECT_EQ(connect.ConvertClientServerToSingle("Client", "Server"), "Anlage");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_[0].text.rfind("Die Konvertierung wurde mit 1 Warnungen abgeschlossen", 0), 0u)
        << boxes_[0].text;
    // Too long for the status area: cut short inside the frame, the whole text in the tooltip.
    const std::string whole =
        "Die Konvertierung wurde mit 1 Warnungen abgeschlossen; übersprungene Einträge stehen im Bericht.";
    EXPECT_EQ(tooltip, whole);
    EXPECT_NE(shown, whole);
    EXPECT_NE(shown.find("…"), std::string::npos) << shown;
    EXPECT_LT(label_right, frame_width);
}

}  // namespace
