// Tests of the toolkit-neutral form model: the control collection, property rules and user actions.
#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/ui/scripted/scripted_ui.h"

namespace platform::ui {
namespace {

class SampleForm : public Form {
 public:
    SampleForm() : Form("FSample") {
        fraGroup.Place(nullptr, 0, 0, 3000, 2000);
        optA.Place(&fraGroup, 10, 10, 100, 20);
        optB.Place(&fraGroup, 10, 40, 100, 20);
        optC.Place(nullptr, 10, 40, 100, 20);
        cmdGo.on_click = [this] { ++clicks; };
        cmdFail.on_click = [] { throw platform::Error(76, "Path not found"); };
    }
    void Form_Load() override { ++loads; }
    void Form_Activate() override { ++activations; }
    void Form_QueryUnload(int16_t& cancel, int16_t) override { cancel = refuse_close ? 1 : 0; }

    Label lblTitle{*this, "lblTitle"};
    ControlArray<Label> lbl{*this, "lbl", 3};
    TextBox txtName{*this, "txtName"};
    Frame fraGroup{*this, "fraGroup"};
    OptionButton optA{*this, "optA"};
    OptionButton optB{*this, "optB"};
    OptionButton optC{*this, "optC"};
    CommandButton cmdGo{*this, "cmdGo"};
    CommandButton cmdFail{*this, "cmdFail"};
    ProgressBar pgs{*this, "pgs"};
    int clicks = 0, loads = 0, activations = 0;
    bool refuse_close = false;
};

int ErrorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Error& e) {
        return e.number();
    }
    return 0;
}

TEST(FormTest, ControlsAreCollectedInCreationOrderAndFoundByNameAndIndex) {
    SampleForm form;
    ASSERT_EQ(form.Controls().size(), 12u);
    EXPECT_EQ(form.Controls()[0], &form.lblTitle);
    EXPECT_EQ(form.Controls()[2], &form.lbl(1));
    EXPECT_EQ(form.Find("lbl", 2), &form.lbl(2));
    EXPECT_EQ(form.Find("lbl"), nullptr);  // an array element needs its index
    EXPECT_EQ(form.Find("txtName"), &form.txtName);
    EXPECT_EQ(form.lbl(2).TypeName(), "Label");
    EXPECT_EQ(form.lbl.UBound(), 2);
    EXPECT_EQ(ErrorNumber([&] { form.lbl(3); }), 340);
}

TEST(FormTest, PropertiesBehaveAsOnThePlatform) {
    SampleForm form;
    // A text box has no caption; asking for one is error 438.
    EXPECT_EQ(ErrorNumber([&] { form.txtName.SetCaption("x"); }), 438);
    // A progress value outside Min..Max is error 380 and leaves the bar as it was.
    form.pgs.SetMax(1);
    form.pgs.SetValue(1);
    EXPECT_EQ(ErrorNumber([&] { form.pgs.SetValue(2); }), 380);
    EXPECT_EQ(form.pgs.Value(), 1.0f);
    // Option buttons are exclusive within their container only.
    form.optA.SetValue(true);
    form.optC.SetValue(true);
    form.optB.SetValue(true);
    EXPECT_FALSE(form.optA.Value());
    EXPECT_TRUE(form.optB.Value());
    EXPECT_TRUE(form.optC.Value());
    // Focus goes only to a reachable control; a hidden container makes its controls unreachable.
    form.txtName.SetFocus();
    EXPECT_TRUE(form.txtName.HasFocus());
    form.txtName.SetEnabled(false);
    EXPECT_EQ(form.ActiveControl(), nullptr);
    EXPECT_EQ(ErrorNumber([&] { form.txtName.SetFocus(); }), 5);
    form.fraGroup.SetVisible(false);
    EXPECT_FALSE(form.optA.Reachable());
    EXPECT_FALSE(form.optA.Click());
}

TEST(FormTest, UserActionsRunHandlersOnlyOnReachableControlsAndErrorsStopAtDispatch) {
    ScriptedUi ui;
    SampleForm form;
    EXPECT_TRUE(form.cmdGo.Click());
    form.cmdGo.SetEnabled(false);
    EXPECT_FALSE(form.cmdGo.Click());
    EXPECT_EQ(form.clicks, 1);
    form.txtName.SetLocked(true);
    EXPECT_FALSE(form.txtName.Type("abc"));
    EXPECT_EQ(form.txtName.Text(), "");

    // The handler's error is shown with the common box and goes no further.
    EXPECT_TRUE(form.cmdFail.Click());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "76     Path not found");
    EXPECT_EQ(ui.boxes()[0].style, kOkOnly);
    EXPECT_EQ(ui.boxes()[0].title, "OVSClientServerToSingle");
}

TEST(FormTest, LoadRunsOnceAndTheCloseBoxAsksTheForm) {
    ScriptedUi ui;
    SampleForm form;
    form.EnsureLoaded();
    form.EnsureLoaded();
    EXPECT_EQ(form.loads, 1);
    form.MarkShown();
    form.refuse_close = true;
    EXPECT_FALSE(form.RequestClose());
    EXPECT_TRUE(form.Loaded());
    EXPECT_TRUE(form.Shown());
    form.refuse_close = false;
    EXPECT_TRUE(form.RequestClose());
    EXPECT_FALSE(form.Loaded());
    form.EnsureLoaded();  // the next use loads it afresh
    EXPECT_EQ(form.loads, 2);
}

}  // namespace
}  // namespace platform::ui
