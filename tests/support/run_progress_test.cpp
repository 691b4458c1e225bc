#include "support/run_progress.h"

#include <gtest/gtest.h>

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/MLaufzeitAnzeige.h"

namespace {

class RunForm : public platform::ui::Form {
 public:
    RunForm() : Form("FCentral") {}
    platform::ui::ControlArray<platform::ui::Label> lblStep{*this, "lblStep", 1};
    platform::ui::Label lblInfo{*this, "lblInfo"};
    platform::ui::ProgressBar pgs{*this, "pgs"};
};

TEST(RunProgressTest, StepsAreCountedWithTheChoiceInViewAndRowsNeverKeepTheBarFromFilling) {
    platform::ui::ScriptedUi ui;
    RunForm frm;
    // Outside a run a step shows only its status text.
    MLaufzeitAnzeige::ShowStep(frm, 1, 0, 0, "vorher", "");
    EXPECT_EQ(support::StepText(), "");
    EXPECT_EQ(frm.lblStep(0).Caption(), "");

    support::BeginSteps(frm, 12, "Server Daten erhalten");
    MLaufzeitAnzeige::ShowStep(frm, 1, 0, 0, "Die Fonts werden bearbeitet.", "");
    MLaufzeitAnzeige::ShowStep(frm, 1, 0, 0, "Die Fontsklassen werden bearbeitet.", "");
    EXPECT_EQ(frm.lblInfo.Caption(), "Die Fontsklassen werden bearbeitet.");  // the status text as given
    EXPECT_EQ(frm.lblStep(0).Caption(), "Schritt 2 von 12   (Server Daten erhalten)");
    support::RowsDone(1200, 5000);
    EXPECT_EQ(support::StepText(), "Schritt 2 von 12: 1200 von 5000 Zeilen");
    // However far the rows moved the bar, the step's end fills it, and a second end is ignored.
    frm.pgs.SetValue(0.24f);
    MLaufzeitAnzeige::StepDone(frm, false);
    EXPECT_EQ(frm.pgs.Value(), 1.0f);
    MLaufzeitAnzeige::StepDone(frm, false);
    EXPECT_EQ(frm.pgs.Value(), 1.0f);

    support::EndSteps();
    EXPECT_EQ(support::StepText(), "");
    support::RowsDone(1, 2);  // after the run: nothing to show, no error
}

}  // namespace
