// The wizard in the real GUI, offscreen: opened by the entry with a pair, the picker used, the start
// button clicked, the run completed. Screenshots of the wizard before the run and of the picker are
// kept in the artifact directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>

#include "entry/Connect.h"
#include "platform/ui/qt/qt_ui.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/gui_app.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::App;

std::string Text(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
    if (auto* r = qobject_cast<QRadioButton*>(w)) return r->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    return "";
}

// Object names of the widgets Tab reaches, along Qt's focus chain from `first`.
std::string TabOrder(QWidget* first) {
    std::string order;
    QWidget* w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus) order += w->objectName().toStdString() + " ";
        w = w->nextInFocusChain();
    } while (w != nullptr && w != first);
    return order;
}

class WizardGuiTest : public testlib::WizardTest {};

TEST_F(WizardGuiTest, TheWizardOpensWithThePairAndARunCompletes) {
    App();
    WriteRealPair();
    // A run without both designer projects would not complete.
    Touch("C:\\Projekte\\Client\\Client.vbp", "Type=Exe\r\nName=\"Client\"\r\n");
    Touch("C:\\Projekte\\Server\\Server.vbp", "Type=Exe\r\nName=\"Server\"\r\n");
    std::filesystem::create_directories(Host("C:\\Projekte\\Anlage_Süd"));
    WriteUser(testlib::kBase, "DefaultProjectsPath", "C:\\Projekte");
    platform::ui::qt::QtUi ui;
    std::vector<std::string> boxes;
    ui.on_box = [&](QWidget& w) {
        auto& box = static_cast<QMessageBox&>(w);
        boxes.push_back(box.windowTitle().toStdString() + ": " + box.text().toStdString());
        // The duration box stands over the finished wizard: keep a picture of its status area.
        if (box.windowTitle() == "Info" && !ui.open_dialogs().empty())
            ui.open_dialogs().back()->grab().save(
                QString::fromStdString(testlib::ArtifactDir() + "/wizard-after-run.png"));
        // The end box offers to open the report; a test opens nothing on the desktop.
        if (auto* no = box.findChild<QPushButton*>("Nein"); box.windowTitle() == "Info" && no != nullptr)
            no->click();
        else
            box.defaultButton()->click();
    };
    std::map<std::string, std::string> seen;
    std::vector<std::string> status;
    bool picked = false, ran = false, hourglass = false;
    ui.on_shown = [&](QDialog& dialog, platform::ui::Form& form) {
        if (form.Name() == "FVerzeichnisAuswahl") {
            auto* list = dialog.findChild<QListWidget*>("dirAuswahl");
            ASSERT_NE(list, nullptr);
            seen["picker rows"] = std::to_string(list->count());
            seen["picker tab order"] = TabOrder(dialog.findChild<QWidget*>("drvAuswahl"));
            seen["picker drive"] =
                dialog.findChild<QComboBox*>("drvAuswahl")->currentText().left(2).toStdString();
            dialog.grab().save(QString::fromStdString(testlib::ArtifactDir() + "/picker.png"));
            // A key in the list reaches the list model: Down selects the first subdirectory, and the
            // path field follows on the key's release.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(list, &down);
            seen["picker after down"] = dialog.findChild<QLineEdit*>("txtPfad")->text().toStdString();
            seen["picker row"] = std::to_string(list->currentRow());
            // One click on "Anlage_Süd" (the chain C:\, Projekte, then the subdirectories) opens it.
            QListWidgetItem* target = nullptr;
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->text().trimmed() == QString::fromUtf8("Anlage_Süd"))
                    target = list->item(i);
            }
            ASSERT_NE(target, nullptr);
            QRect r = list->visualItemRect(target);
            QPointF at(r.center());
            QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &press);
            seen["picker field"] = dialog.findChild<QLineEdit*>("txtPfad")->text().toStdString();
            dialog.findChild<QPushButton*>("cmdOK")->click();
            picked = true;
            return;
        }
        auto& frm = static_cast<FCentral&>(form);
        for (const char* n : {"cmdConvert", "cmdCancel", "lblStep(0)", "lbl(5)", "lbl(2)", "Frame1",
                              "optClient", "txtClientName", "txtServerPath"})
            seen[n] = Text(dialog.findChild<QWidget*>(n));
        seen["size"] = std::to_string(dialog.width()) + "x" + std::to_string(dialog.height());
        seen["tab order"] = TabOrder(dialog.findChild<QWidget*>("txtClientName"));
        dialog.grab().save(QString::fromStdString(testlib::ArtifactDir() + "/wizard.png"));
        dialog.findChild<QPushButton*>("cmdClientDirectory")->click();
        seen["name proposed"] = dialog.findChild<QLineEdit*>("txtSingleName")->text().toStdString();
        // The status line repaints during the run: record what the widget shows at each step.
        // The run processes Qt's events at every step, so a timer sees the widgets change under it.
        auto* info = dialog.findChild<QLabel*>("lblInfo");
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&, info] {
            std::string t = info->text().toStdString();
            if (status.empty() || status.back() != t) status.push_back(t);
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                hourglass = true;
        });
        probe.start(0);
        (void)frm;
        dialog.findChild<QPushButton*>("cmdConvert")->click();
        ran = true;
    };
    Connect connect;
    std::string result = connect.ConvertClientServerToSingle("Client", "Server");
    ASSERT_TRUE(picked);
    ASSERT_TRUE(ran);
    EXPECT_EQ(seen["cmdConvert"], "Starten");
    EXPECT_EQ(seen["cmdCancel"], "Abbrechen");
    EXPECT_EQ(seen["lblStep(0)"], "Wählen Sie bitte den Namen und das Verzeichnis für das Single Projekt.");
    EXPECT_EQ(seen["lbl(5)"], "Client-Projekt");
    EXPECT_EQ(seen["lbl(2)"], "Name");
    EXPECT_EQ(seen["Frame1"], "wenn gleiche Daten vorhanden");
    EXPECT_EQ(seen["optClient"], "Client Daten erhalten");
    EXPECT_EQ(seen["txtClientName"], "Client");
    EXPECT_EQ(seen["txtServerPath"], "C:\\Projekte\\Server");
    EXPECT_EQ(seen["size"], "639x374");  // 9585 x 5610 twips
    EXPECT_EQ(seen["tab order"],
              "txtClientName txtClientPath txtServerName txtServerPath txtSingleName txtSinglePath "
              "cmdClientDirectory cmdConvert cmdCancel optClient optServer ");
    EXPECT_EQ(seen["picker drive"], "c:");
    EXPECT_EQ(seen["picker tab order"], "drvAuswahl dirAuswahl txtPfad cmdOK cmdAbbrechen ");
    EXPECT_EQ(seen["picker after down"], "C:\\Projekte\\Anlage_Süd");
    EXPECT_EQ(seen["picker row"], "2");  // C:\, Projekte, then the first subdirectory
    EXPECT_EQ(seen["picker field"], "C:\\Projekte\\Anlage_Süd");
    EXPECT_EQ(seen["name proposed"], "Anlage_Süd");
    ASSERT_EQ(boxes.size(), 1u) << boxes[0];
    // The end box names the report, then the duration.
    EXPECT_EQ(boxes.back().rfind("Info: Bericht: C:\\Projekte\\Anlage_Süd\\Konvertierungsbericht.txt", 0), 0u)
        << boxes.back();
    EXPECT_NE(boxes.back().find("Der Konvertierung dauerte ca."), std::string::npos);
    EXPECT_NE(boxes.back().find("Möchten Sie den Bericht jetzt öffnen?"), std::string::npos);
    EXPECT_EQ(result, "Anlage_Süd");  // registered
    ASSERT_GE(status.size(), 4u);
    EXPECT_NE(std::find(status.begin(), status.end(), "Die Designer Daten für den Client werden bearbeitet."),
              status.end());
    EXPECT_NE(std::find(status.begin(), status.end(), "Das Projekt wird registriert."), status.end());
    EXPECT_EQ(status.back(), "Die Konvertierung ist erfolgreich abgeschlossen.");
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // and back to the default afterwards
    EXPECT_TRUE(fs().FileExists("C:\\Projekte\\Anlage_Süd\\Anlage_Süd.vbg"));
}

}  // namespace
