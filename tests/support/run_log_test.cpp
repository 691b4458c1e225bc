#include "support/run_log.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/ErrorTrap.h"

namespace {

using support::Outcome;
using support::Severity;

TEST(RunLogTest, TrappedErrorsAreWarningsOnlyWhereOneEntryWasLeftOut) {
    struct Case {
        const char* procedure;
        int32_t number;
        Severity severity;
    };
    const Case kCases[] = {
        // procedure                  number  severity            why
        {"ReadAllSystemTexts", 457, Severity::kWarning},  // two paths differ only in case
        {"ReadAllIndexTexts", 457, Severity::kWarning},
        {"ReadAllSystemTexts", 3343, Severity::kFailure},      // the tree could not be read at all
        {"AddIndexTextGroup", 3163, Severity::kWarning},       // a group name too long for its column
        {"AddSystemText", 3315, Severity::kWarning},           // one text refused
        {"GetSourceFileDescription", 70, Severity::kWarning},  // one file could not be copied
        {"ReplaceInFile", 70, Severity::kWarning},
        {"EditIndexText", 18, Severity::kFailure},             // a stop, met inside one entry
        {"AddClientFontsToSingle", 3022, Severity::kFailure},  // the rest of the fonts not merged
        {"OpenRecorsets", 3265, Severity::kFailure},
        {"CopyClientDatabaseData", 3343, Severity::kFailure},  // a database that is no Jet file
        {"SaveDesignerFile", 76, Severity::kFailure},
        {"CreateGroupProject", 70, Severity::kFailure},
        {"WriteServerRegistry", 70, Severity::kFailure},
        {"MakeDataBase", 53, Severity::kFailure},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.procedure) + " " + std::to_string(c.number));
        EXPECT_EQ(support::SeverityOf(c.procedure, c.number), c.severity);
    }
}

TEST(RunLogTest, TheOutcomeFollowsTheWorstNoteAndTheRunsEnd) {
    platform::ui::ScriptedUi ui;
    support::BeginRun();
    EXPECT_EQ(support::RunOutcome(true), Outcome::kClean);
    EXPECT_EQ(support::RunOutcome(false), Outcome::kFailed);  // interrupted, with nothing noted

    // The silent exit on 70 shows no box, and is still a warning naming the file being copied.
    {
        support::ScopedSubject subject("C:\\Projekte\\Client\\FStart.frm");
        support::ErrorTrap(support::Trap::kGetSourceFileDescription, false, {3, true},
                           [&]() -> bool { throw platform::Error::PermissionDenied(); });
    }
    EXPECT_TRUE(ui.boxes().empty());
    ASSERT_EQ(support::RunNotes().size(), 1u);
    EXPECT_EQ(support::RunNotes()[0].lNumber, 70);
    EXPECT_EQ(support::RunNotes()[0].sConcerns, "C:\\Projekte\\Client\\FStart.frm");
    EXPECT_EQ(support::RunOutcome(true), Outcome::kWarnings);

    // A failing stage names its table when no subject was set.
    support::ErrorTrap(support::Trap::kAddClientFontClassesToSingle, false,
                       []() -> bool { throw platform::Error(3022, "duplicate"); });
    EXPECT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(support::RunNotes().back().sConcerns, "TidxFontClasses");
    EXPECT_EQ(support::WarningCount(), 1);
    EXPECT_EQ(support::FailureCount(), 1);
    EXPECT_EQ(support::RunOutcome(true), Outcome::kFailed);

    // A stop: whatever procedures it ends, only the first says so, in one box and one entry.
    const size_t boxes = ui.boxes().size();
    for (support::Trap stage :
         {support::Trap::kAddClientUserTextsToSingle, support::Trap::kAddClientSystemTextsToSingle,
          support::Trap::kAddTextFlagsToSingle})
        support::ErrorTrap(stage, false,
                           []() -> bool { throw platform::Error(18, "User interrupt occurred"); });
    EXPECT_EQ(ui.boxes().size(), boxes + 1);
    EXPECT_EQ(support::FailureCount(), 2);
    EXPECT_EQ(support::RunNotes().back().sProcedure, "AddClientUserTextsToSingle");

    support::BeginRun();
    EXPECT_TRUE(support::RunNotes().empty());
}

}  // namespace
