#include "support/ErrorTrap.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/error.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/MGlobalVars.h"
#include "support/MResource.h"
#include "support/run_log.h"

namespace {

using platform::ui::ScriptedUi;

TEST(ErrorTrapTest, ReportsTheFirstErrorAndReturnsTheDefault) {
    ScriptedUi ui;
    support::ResetErrorCount();
    int reached = 0;
    bool result = support::ErrorTrap(support::Trap::kMakeDesigner, false, [&] {
        ++reached;
        throw platform::Error(53, "File not found");
        ++reached;
        return true;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "53     File not found");
    EXPECT_EQ(ui.boxes()[0].style, 0);  // OK only, no icon
    EXPECT_EQ(ui.boxes()[0].title, "MakeDesigner");
    EXPECT_EQ(support::ErrorCount(), 1);

    // A result comes back untouched; a text default converts.
    EXPECT_EQ(support::ErrorTrap(support::Trap::kIsOK, 0, [] { return 42; }), 42);
    std::string text =
        support::ErrorTrap(support::Trap::kGetSourceFileDescription, "", {3, true},
                           []() -> std::string { throw platform::Error(76, "Path not found"); });
    EXPECT_EQ(text, "");
    EXPECT_EQ(ui.boxes().back().text, "76   Path not found");  // three blanks

    // The silent exit on 70 shows nothing and counts nothing.
    support::ErrorTrap(support::Trap::kReplaceInFile, {3, true},
                       [] { throw platform::Error::PermissionDenied(); });
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(support::ErrorCount(), 2);
    support::ErrorTrap(support::Trap::kWriteServerRegistry, {3, false},
                       [] { throw platform::Error::PermissionDenied(); });
    EXPECT_EQ(ui.boxes().back().text, "70   Permission denied");

    // The engine's errors are trapped alike, with the engine's number and description.
    EXPECT_EQ(
        support::ErrorTrap(support::Trap::kOpenRecorsets, -1,
                           []() -> int { throw jet::dao::Error(3024, "Could not find file 'C:\\x.ovs'."); }),
        -1);
    EXPECT_EQ(ui.boxes().back().text, "3024     Could not find file 'C:\\x.ovs'.");
    EXPECT_EQ(ui.boxes().back().title, "OpenRecorsets");

    // A foreign exception ends only the procedure too.
    EXPECT_EQ(support::ErrorTrap(support::Trap::kCopyClientDatabaseData, -1,
                                 []() -> int { throw std::out_of_range("vector"); }),
              -1);
    EXPECT_EQ(ui.boxes().back().text.rfind("51     Internal error", 0), 0u);
    EXPECT_EQ(support::ErrorCount(), 5);
    support::ResetErrorCount();
    EXPECT_EQ(support::ErrorCount(), 0);
}

// The box describes the error in the language the message table follows: German for a German
// locale, English for every other one; the detail after the description is kept.
TEST(ErrorTrapTest, TheBoxDescribesTheErrorInTheUsersLanguage) {
    ScriptedUi ui;
    struct Case {
        int32_t lLCID;
        std::string sPermission;
        std::string sStop;
        std::string sEngine;
    };
    const Case cases[] = {
        {1031, "70     Zugriff verweigert: C:\\Projekte\\Neu", "18     Benutzerunterbrechung aufgetreten",
         "3343     Nicht erkanntes Datenbankformat."},
        {2055, "70     Zugriff verweigert: C:\\Projekte\\Neu", "18     Benutzerunterbrechung aufgetreten",
         "3343     Nicht erkanntes Datenbankformat."},
        {1033, "70     Permission denied: C:\\Projekte\\Neu", "18     User interrupt occurred",
         "3343     Unrecognized database format."},
        {1036, "70     Permission denied: C:\\Projekte\\Neu", "18     User interrupt occurred",
         "3343     Unrecognized database format."},
    };
    for (const Case& c : cases) {
        support::BeginRun();  // one stop box a run
        MResource::SelectLanguage(c.lLCID);
        support::ErrorTrap(support::Trap::kCreatePath,
                           [] { throw platform::Error::PermissionDenied("C:\\Projekte\\Neu"); });
        EXPECT_EQ(ui.boxes().back().text, c.sPermission) << c.lLCID;
        EXPECT_EQ(ui.boxes().back().title, "CreatePath");
        support::ErrorTrap(support::Trap::kMakeDesigner,
                           [] { throw platform::Error(18, "User interrupt occurred"); });
        EXPECT_EQ(ui.boxes().back().text, c.sStop) << c.lLCID;
        support::ErrorTrap(support::Trap::kOpenRecorsets, [] {
            jet::dao::Fail(jet::ErrorNumber::kUnrecognizedFormat, "page 0: no Jet header");
        });
        EXPECT_EQ(ui.boxes().back().text, c.sEngine) << c.lLCID;
    }
    MGlobalVars::ResetGlobals();
    support::ErrorTrap(support::Trap::kCreatePath, [] { throw platform::Error::PermissionDenied(); });
    EXPECT_EQ(ui.boxes().back().text, "70     Permission denied");
    support::BeginRun();
    support::ResetErrorCount();
}

TEST(ErrorTrapTest, ResumeNextGoesOnWithTheNextStatement) {
    ScriptedUi ui;
    int done = 0;
    // Each statement gets its own call, since a throw skips the rest of its lambda.
    support::ResumeNext([&] { throw platform::Error(91, "Object variable not set"); });
    support::ResumeNext([&] { throw std::runtime_error("x"); });
    support::ResumeNext([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
