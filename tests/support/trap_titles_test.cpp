#include "support/trap_titles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/ErrorTrap.h"
#include "support/run_log.h"
#include "testlib/test_paths.h"

namespace {

using support::Severity;
using support::Trap;
using support::TrapTitle;

TEST(TrapTitlesTest, EveryTrapHasOneTitleAndASeverity) {
    ASSERT_EQ(support::TrapTitles().size(), static_cast<size_t>(Trap::kCount));
    std::set<std::string> seen;
    for (const TrapTitle& row : support::TrapTitles()) {
        const std::string title = row.sTitle == nullptr ? "" : row.sTitle;
        SCOPED_TRACE(title);
        EXPECT_FALSE(title.empty());
        // Without one the run log could only guess whether the run went through.
        EXPECT_TRUE(row.severity.has_value()) << "the trap titled \"" << title << "\" has no severity";
        EXPECT_TRUE(seen.insert(title).second) << "two traps with one title";
        EXPECT_EQ(support::TitleOf(row.eTrap), title);
        EXPECT_EQ(support::FindTrapTitle(title), &row);
        EXPECT_NE(row.sTable, nullptr);
    }
    // Titles compare exactly, as the box shows them.
    EXPECT_EQ(support::FindTrapTitle("makedesigner"), nullptr);
    EXPECT_EQ(support::FindTrapTitle("MakeDesigner "), nullptr);
}

// Each trap's box carries its row's title, and the run log files what it caught with its row's
// severity and table: a collision (457) in a tree reader leaves one entry out, a stop (18) ends the
// run wherever it is met.
TEST(TrapTitlesTest, EachTrapReportsUnderItsRow) {
    platform::ui::ScriptedUi ui;
    struct Case {
        platform::ErrorNumber number;
        const char* description;
    };
    const Case kCases[] = {
        {platform::ErrorNumber::kPathNotFound, "Path not found"},
        {platform::ErrorNumber::kKeyAlreadyInCollection,
         "This key is already associated with an element of this collection"},
        {platform::ErrorNumber::kUserInterrupt, "User interrupt occurred"},
    };
    for (const Case& c : kCases) {
        for (const TrapTitle& row : support::TrapTitles()) {
            SCOPED_TRACE(std::string(row.sTitle) + " " + std::to_string(platform::Number(c.number)));
            support::BeginRun();
            ui.ClearBoxes();
            support::ErrorTrap(row.eTrap, [&] { throw platform::Error(c.number, c.description); });
            ASSERT_EQ(ui.boxes().size(), 1u);
            EXPECT_EQ(ui.boxes()[0].title, row.sTitle);
            ASSERT_EQ(support::RunNotes().size(), 1u);
            const support::RunNote& note = support::RunNotes()[0];
            EXPECT_EQ(note.sProcedure, row.sTitle);
            EXPECT_EQ(note.sConcerns, row.sTable);
            Severity expected = row.severity.value_or(Severity::kFailure);
            if (c.number == platform::ErrorNumber::kUserInterrupt) expected = Severity::kFailure;
            if (c.number == platform::ErrorNumber::kKeyAlreadyInCollection && row.bCollisionIsWarning)
                expected = Severity::kWarning;
            EXPECT_EQ(note.severity, expected);
        }
    }
    support::BeginRun();
    support::ResetErrorCount();
}

// --- a title is spelled once: in the table ------------------------------------------------------

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The string literals of a C++ source, comments left out (plain literals only: escapes are kept
// as written, which no title needs).
std::vector<std::string> StringLiterals(const std::string& s) {
    std::vector<std::string> found;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) break;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (s[i] == '\'') {
            // A character literal, '"' among them.
            for (++i; i < s.size() && s[i] != '\''; ++i) {
                if (s[i] == '\\') ++i;
            }
        } else if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            const size_t open = s.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            if (end == std::string::npos) break;
            found.push_back(s.substr(open + 1, end - open - 1));
            i = end + close.size() - 1;
        } else if (s[i] == '"') {
            std::string text;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) text += s[i++];
                text += s[i];
            }
            found.push_back(text);
        }
    }
    return found;
}

// A trap's title written anywhere but in the table could drift from it: a box titled anew, or a
// run log entry or a comparison under the old title.
TEST(TrapTitlesTest, NoTitleIsWrittenOutsideTheTable) {
    const std::filesystem::path src = std::filesystem::path(testlib::SourceDir()) / "src";
    if (!std::filesystem::is_directory(src))
        GTEST_SKIP() << "the source tree " << testlib::SourceDir() << " cannot be read from here";
    std::set<std::string> titles;
    for (const TrapTitle& row : support::TrapTitles()) titles.insert(row.sTitle);
    // The scan sees literals where they are.
    EXPECT_EQ(StringLiterals("a(\"x\", '\"', \"y\\\"z\"); // \"c\"\n/* \"d\" */ R\"q(e\"f)q\""),
              (std::vector<std::string>{"x", "y\\\"z", "e\"f"}));
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::filesystem::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        const std::string where = std::filesystem::relative(path, src).generic_string();
        if (where == "support/trap_titles.cpp") continue;
        ++files;
        for (const std::string& literal : StringLiterals(ReadAll(path)))
            EXPECT_FALSE(titles.count(literal)) << where << ": \"" << literal << "\" is a trap's title";
    }
    EXPECT_GT(files, 100u);
}

}  // namespace
