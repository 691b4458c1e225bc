// Tests of the scripted and console Uis: answers, recorded boxes, modal showing.
#include "platform/ui/scripted/scripted_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ui/console/console_ui.h"
#include "platform/ui/form.h"

namespace platform::ui {
namespace {

// Counts its load, activate and unload events, so the tests can tell a form that was only hidden
// from one that was unloaded. OK hides without unloading.
class Dialog : public Form {
 public:
    Dialog() : Form("FDialog") {
        cmdOK.on_click = [this] { Hide(); };
        // Two captions within one click: a Ui that looked at the label only after the handler
        // returned would miss the first.
        cmdStep.on_click = [this] {
            lblInfo.SetCaption("Schritt eins läuft.");
            lblInfo.SetCaption("Schritt zwei läuft.");
        };
    }
    void Form_Load() override { ++loads; }
    void Form_Activate() override { ++activations; }
    void Form_Unload() override { ++unloads; }
    Label lblInfo{*this, "lblInfo"};
    CommandButton cmdOK{*this, "cmdOK"};
    CommandButton cmdStep{*this, "cmdStep"};
    int loads = 0, activations = 0, unloads = 0;
};

TEST(ScriptedUiTest, AnswersQuestionsFromTheQueueAndRecordsEveryBox) {
    ScriptedUi ui;
    // One answer for three boxes: the first leaves it in the queue, the second takes it and the
    // third finds the queue empty.
    ui.Answer(kCancel);
    EXPECT_EQ(Current().MsgBox("Hinweis", kOkOnly, "Information"), kOk);     // OK-only takes no answer
    EXPECT_EQ(Current().MsgBox("Weiter?", kOkCancel, "Question"), kCancel);  // from the queue
    EXPECT_EQ(Current().MsgBox("Noch?", kYesNo + kDefaultButton2), kNo);     // empty queue: default button
    ASSERT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[1].text, "Weiter?");
    EXPECT_EQ(ui.boxes()[1].style, kOkCancel);
    EXPECT_EQ(ui.boxes()[1].title, "Question");
    // The third call passed no title, so this is the default one.
    EXPECT_EQ(ui.boxes()[2].title, "OVSClientServerToSingle");
}

TEST(ScriptedUiTest, ShowModalLoadsOnceActivatesEachTimeAndClosesWhatTheScriptLeavesOpen) {
    ScriptedUi ui;
    Dialog dialog;
    // Scripts are found by form name. The cast holds because the only form shown under this name
    // is a Dialog.
    ui.OnShow("FDialog", [](Form& f) { static_cast<Dialog&>(f).cmdOK.Click(); });
    ui.ShowModal(dialog);  // OK hides: stays loaded
    EXPECT_TRUE(dialog.Loaded());
    // The form is still loaded from the first showing, so loads stays at 1 while activations
    // reaches 2. The script served one showing only, so nothing presses OK this time.
    ui.ShowModal(dialog);  // no script: closed by its close box, unloaded
    EXPECT_EQ(dialog.loads, 1);
    EXPECT_EQ(dialog.activations, 2);
    EXPECT_EQ(dialog.unloads, 1);
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_EQ(ui.shown(), (std::vector<std::string>{"FDialog", "FDialog"}));
}

// The rewind is needed twice over: the Ui has left the position at the end of its output, and C
// requires repositioning between writing to a stream and reading from it.
std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

TEST(ConsoleUiTest, QuestionsAreConfirmedByYesCancelledWithoutTerminalAndAskedOnOne) {
    struct Case {
        bool yes;
        int interactive;
        const char* input;
        MsgBoxResult expected;
    };
    const Case kCases[] = {
        // yes    terminal  typed         answer
        {true, 0, "", kOk},             // --yes confirms with the default button
        {false, 0, "", kCancel},        // no terminal: Cancel
        {false, 1, "x\nok\n", kOk},     // asked until a button is named
        {false, 1, "abbr\n", kCancel},  // a prefix names the button
        {false, 1, "", kCancel},        // end of input: Cancel
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.input);
        std::FILE* out = std::tmpfile();
        std::FILE* in = std::tmpfile();
        std::fputs(c.input, in);
        // Without this the Ui would start reading behind the typed text and see end of input in
        // every case.
        std::rewind(in);
        ConsoleUi ui({c.yes, out, in, c.interactive});
        EXPECT_EQ(ui.MsgBox("Wollen Sie trotzdem weiter machen?", kOkCancel, "Question"), c.expected);
        std::string printed = ReadAll(out);
        // Searched for rather than compared whole, as an interactive run may print more after the
        // question. The --yes case must print the question too, although nobody is asked.
        EXPECT_NE(printed.find("--- Question ---\nWollen Sie trotzdem weiter machen?\n"), std::string::npos);
        std::fclose(out);
        std::fclose(in);
    }
}

TEST(ConsoleUiTest, ACarriageReturnInAMessageIsALineBreak) {
    std::FILE* out = std::tmpfile();
    ConsoleUi ui({false, out, stdin, 0});
    ui.MsgBox("Das Laufwerk 'd:' ist nicht bereit.\rBitte legen Sie ein Medium ein.");
    // The whole output is compared, so an OK-only message prints its title line and text and no
    // prompt for an answer.
    EXPECT_EQ(ReadAll(out),
              "--- OVSClientServerToSingle ---\nDas Laufwerk 'd:' ist nicht bereit.\nBitte legen Sie ein "
              "Medium ein.\n");
    std::fclose(out);
}

TEST(ConsoleUiTest, StatusTextsOfAShownFormArePrintedAsProgressLines) {
    std::FILE* out = std::tmpfile();
    ConsoleUi ui({false, out, stdin, 0});
    Dialog dialog;
    ui.on_show = [](Form& f) { static_cast<Dialog&>(f).cmdStep.Click(); };
    // cmdStep does not hide the form, so ShowModal closes it itself once on_show returns, and it
    // ends up unloaded.
    ui.ShowModal(dialog);
    EXPECT_EQ(ReadAll(out), "[ 1] Schritt eins läuft.\n[ 2] Schritt zwei läuft.\n");
    EXPECT_FALSE(dialog.Loaded());
    std::fclose(out);
}

}  // namespace
}  // namespace platform::ui
