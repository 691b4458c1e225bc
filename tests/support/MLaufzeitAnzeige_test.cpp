/*
 * Checks the progress display of a run: ShowStep writes the text and empties the bar, StepDone
 * fills it, and both may pump window events in between. The scripted Ui counts those passes.
 */
#include "support/MLaufzeitAnzeige.h"

#include <gtest/gtest.h>

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted/scripted_ui.h"

namespace {

class RunForm : public platform::ui::Form {
 public:
    RunForm() : Form("FCentral") {}
    platform::ui::Label lblInfo{*this, "lblInfo"};
    platform::ui::ProgressBar pgs{*this, "pgs"};
};

TEST(MLaufzeitAnzeigeTest, AStepShowsItsTextWithAnEmptyBarAndDoneFillsIt) {
    platform::ui::ScriptedUi ui;
    RunForm frm;
    // A leftover value from an earlier step, which ShowStep must clear as it sets the range to
    // 0..1.
    frm.pgs.SetValue(50);
    MLaufzeitAnzeige::ShowStep(frm, 1, 0, 0, "Die Fonts werden bearbeitet. @1@ \\n", "");
    EXPECT_EQ(frm.lblInfo.Caption(), "Die Fonts werden bearbeitet. @1@ \\n");  // no lookup here
    EXPECT_EQ(frm.pgs.Min(), 0.0f);
    EXPECT_EQ(frm.pgs.Max(), 1.0f);
    EXPECT_EQ(frm.pgs.Value(), 0.0f);
    EXPECT_EQ(ui.do_events(), 181);
    MLaufzeitAnzeige::StepDone(frm, false);
    EXPECT_EQ(frm.pgs.Value(), 1.0f);
    // Unchanged: with false StepDone does not pump. With true it adds another 181 passes, giving
    // 362.
    EXPECT_EQ(ui.do_events(), 181);
    MLaufzeitAnzeige::StepDone(frm, true);  // beyond the maximum: ignored, the bar stays full
    EXPECT_EQ(frm.pgs.Value(), 1.0f);
    EXPECT_EQ(ui.do_events(), 362);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST(MLaufzeitAnzeigeTest, AFormWithoutTheControlsOrAFailingPumpIsNoError) {
    platform::ui::ScriptedUi ui;
    platform::ui::Form bare("FBare");
    int calls = 0;
    ui.on_do_events = [&] {
        // Every second pass throws, yet the count still reaches 2 × 181, so a failure does not end
        // the loop.
        if (++calls % 2 == 0) throw std::runtime_error("window system gone");
    };
    MLaufzeitAnzeige::ShowStep(bare, 1, 0, 0, "x");
    MLaufzeitAnzeige::StepDone(bare, true);
    EXPECT_EQ(ui.do_events(), 362);  // every pass was tried
    EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
