#include "support/side_by_side.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/ErrorTrap.h"
#include "support/run_log.h"

namespace {

using platform::ui::ScriptedUi;

// A flag one piece raises and the other waits for, so that a test sees both pieces run at once.
class Signal {
 public:
    void Raise() {
        std::lock_guard<std::mutex> hold(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(20), [&] { return raised_; });
    }

 private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

void Trapped(support::Trap trap, int32_t number) {
    support::ErrorTrap(trap, [&] { throw platform::Error(number, "Fehler " + std::to_string(number)); });
}

std::vector<std::string> Titles(const ScriptedUi& ui) {
    std::vector<std::string> titles;
    for (const auto& box : ui.boxes()) titles.push_back(box.title);
    return titles;
}

TEST(SideBySideTest, RunsAtOnceAndReportsInTheOrderOfOneAfterTheOther) {
    ScriptedUi ui;
    support::BeginRun();
    support::ResetErrorCount();
    Signal second_reported;
    bool first_waited = false, held_in_first = false, held_in_second = false;
    std::thread::id first_thread;
    support::RunSideBySide(
        [&] {
            first_thread = std::this_thread::get_id();
            held_in_first = support::WindowsWorkHeld();
            // The second piece reports before the first does.
            first_waited = second_reported.Wait();
            Trapped(support::Trap::kReadAllSystemTexts, 3021);
            Trapped(support::Trap::kReadAllIndexTexts, 3022);
        },
        [&] {
            held_in_second = support::WindowsWorkHeld();
            Trapped(support::Trap::kGetTextInfo, 94);
            EXPECT_TRUE(ui.boxes().empty());  // held back while the pieces run
            second_reported.Raise();
        });
    EXPECT_TRUE(first_waited);
    EXPECT_NE(first_thread, std::this_thread::get_id());
    EXPECT_TRUE(held_in_first);
    EXPECT_TRUE(held_in_second);
    EXPECT_FALSE(support::WindowsWorkHeld());
    EXPECT_EQ(Titles(ui),
              (std::vector<std::string>{"ReadAllSystemTexts", "ReadAllIndexTexts", "GetTextInfo"}));
    EXPECT_EQ(ui.boxes()[0].text, "3021     Fehler 3021");
    EXPECT_EQ(support::ErrorCount(), 3);
    ASSERT_EQ(support::RunNotes().size(), 3u);
    EXPECT_EQ(support::RunNotes()[2].sProcedure, "GetTextInfo");
}

TEST(SideBySideTest, FailuresLeaveInTheOrderOfOneAfterTheOther) {
    ScriptedUi ui;
    struct Case {
        bool first_fails, second_fails;
        int32_t raised;                   // the error number RunSideBySide raises, 0 for none
        std::vector<std::string> titles;  // the boxes shown
    };
    // clang-format off
    const Case cases[] = {
        // the second would not have run: its report is dropped
        {true,  false, 5,  {"AddSystemText"}},
        {false, true,  6,  {"AddSystemText", "AddIndexText"}},
        {true,  true,  5,  {"AddSystemText"}},
        {false, false, 0,  {"AddSystemText", "AddIndexText"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ui.ClearBoxes();
        int32_t raised = 0;
        try {
            support::RunSideBySide(
                [&] {
                    Trapped(support::Trap::kAddSystemText, 1);
                    if (c.first_fails) throw platform::Error(5, "Invalid procedure call or argument");
                },
                [&] {
                    Trapped(support::Trap::kAddIndexText, 2);
                    if (c.second_fails) throw platform::Error(6, "Overflow");
                });
        } catch (const platform::Error& e) {
            raised = e.number();
        }
        EXPECT_EQ(raised, c.raised) << c.first_fails << c.second_fails;
        EXPECT_EQ(Titles(ui), c.titles) << c.first_fails << c.second_fails;
        EXPECT_FALSE(support::WindowsWorkHeld());
    }
}

}  // namespace
