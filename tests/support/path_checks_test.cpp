#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/fs/file_system.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/MGlobalFuntions.h"
#include "support/MGlobalVars.h"
#include "support/MResourceTable.h"
#include "testlib/engine/temp_dir.h"

namespace {

using MGlobalFuntions::CheckNameString;
using MGlobalFuntions::CheckPathString;
using MGlobalFuntions::CreatePath;
using platform::ui::ScriptedUi;

// The characters as the box lists them, blanks and carriage returns included. It goes in as
// parameter 1 of text 502, and as parameters are not unescaped, its backslash stays.
const std::string kPathList = "\r >  <  \"  ?  :  *  /  \\  | \r";
const std::string kNameList = "| ? / \\ \" * < >";

class PathChecksTest : public ::testing::Test {
 protected:
    void SetUp() override {
        MGlobalVars::ResetGlobals();
        // Filled after the reset, so that the reset cannot remove the texts again. Without them a
        // box would show "@502" in place of its message.
        MResourceTable::FillMessageTable();
    }
    void TearDown() override {
        // The FileSystem instance outlives the test, while the TempDir of the test body is already
        // destroyed here, so the mappings must not be left pointing at it.
        fs().MapDrive('C', "");
        fs().MapShare("\\\\Server\\Freigabe", "");
        MGlobalVars::ResetGlobals();
    }
    static platform::fs::FileSystem& fs() { return platform::fs::FileSystem::Instance(); }
    ScriptedUi ui_;
};

TEST_F(PathChecksTest, CharactersThatAreNotAllowed) {
    struct Case {
        const char* path;
        bool ok;
    };
    // Only the part behind the first backslash is checked: of C:\Projekte\A:B that is
    // Projekte\A:B, where the colon fails. Backslashes pass as separators although the list in the
    // box names them.
    const Case kPaths[] = {
        {"C:\\Projekte\\Anlage", true},  // the colon stands before the first backslash
        {"C:\\Projekte\\A:B", false},
        {"D:", false},  // no backslash: the whole text is looked at
        {"", true},
        {"Projekte", true},
        {"C:\\a\\b|c", false},
        {"C:\\a?", false},
        {"C:\\a/b", false},
        {"C:\\\"a\"", false},
        {"C:\\a*", false},
        {"C:\\a>", false},
        {"C:\\a<", false},
        {"C:|\\x", true},  // only the drive part holds it
        {"\\\\Server\\Freigabe\\x", true},
        {"C:\\Grüße\\Straße", true},
    };
    EXPECT_EQ(kPathList.size(), 29u);
    for (const Case& c : kPaths) {
        SCOPED_TRACE(c.path);
        // The boxes pile up over the loop, and the counts below are per row.
        ui_.ClearBoxes();
        EXPECT_EQ(CheckPathString(c.path, 502), c.ok);
        if (c.ok) {
            EXPECT_TRUE(ui_.boxes().empty());
        } else {
            ASSERT_EQ(ui_.boxes().size(), 1u);
            EXPECT_EQ(ui_.boxes()[0].text,
                      "Die Pfad Angabe enthält unerlaubte Zeichen   " + kPathList + "   .");
            EXPECT_EQ(ui_.boxes()[0].style, 0);
            EXPECT_EQ(ui_.boxes()[0].title, "Information");
        }
    }
    // Reuses Case, with path holding a project name. Here the whole text is checked, a backslash
    // is refused, a colon passes and a blank does not.
    const Case kNames[] = {
        {"Anlage", true},    {"An:lage", true}, {"", true},    {"Grüße", true}, {"An lage", false},
        {"An\\lage", false}, {"a?", false},     {"a|", false}, {"a/", false},   {"a\"", false},
        {"a*", false},       {"a<", false},     {"a>", false},
    };
    EXPECT_EQ(kNameList.size(), 15u);
    for (const Case& c : kNames) {
        SCOPED_TRACE(c.path);
        ui_.ClearBoxes();
        EXPECT_EQ(CheckNameString(c.path, 503), c.ok);
        ASSERT_EQ(ui_.boxes().size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            EXPECT_EQ(ui_.boxes()[0].text,
                      "Die Projektname Angabe enthält unerlaubte Zeichen   " + kNameList + "   .");
            EXPECT_EQ(ui_.boxes()[0].title, "Information");
        }
    }
}

TEST_F(PathChecksTest, CreatePathMakesEveryLevelOrSaysWhy) {
    testlib::TempDir dir;
    std::filesystem::create_directories(dir.File("c/Projekte"));
    std::filesystem::create_directories(dir.File("share/Vorhanden"));
    fs().MapDrive('C', dir.File("c"));
    fs().MapShare("\\\\Server\\Freigabe", dir.File("share"));

    // An empty box means that no message may appear, an empty made that no directory is looked
    // for.
    struct Case {
        const char* path;
        bool ok;
        const char* box;
        const char* made;
        // Set where the character check refuses the path before CreatePath reaches any drive,
        // which shows in the title of the box.
        bool information = false;
    };
    // clang-format off
    const Case kCases[] = {
        // path                                  ok     box (title: the application)          made on the host
        {"C:\\Projekte\\Neu\\Anlage",            true,  "",                                    "c/Projekte/Neu/Anlage"},
        {"c:\\projekte\\Zwei\\",                 true,  "",                                    "c/Projekte/Zwei"},
        {"C:\\Projekte",                         true,  "",                                    "c/Projekte"},
        {"\\\\Server\\Freigabe",                 true,  "",                                    "share"},
        {"\\\\Server\\Freigabe\\A\\B",           true,  "",                                    "share/A/B"},
        {"\\\\Server\\Freigabe\\",               true,  "",                                    "share"},
        {"\\\\Server\\Fehlt\\A",                 false, "Das angewählte Verzeichnis '\\\\Server\\Fehlt' ist nicht vorhanden.", ""},
        {"Q:\\Projekte",                         false, "Das Laufwerk Q: ist nicht vorhanden.", ""},
        {"Projekte\\Anlage",                     false, "Das Laufwerk Projekte ist nicht vorhanden.", ""},
        {"\\Projekte\\Anlage",                   false, "Das Laufwerk  ist nicht vorhanden.",  ""},
        {"Anlage",                               false, "Das angewählte Verzeichnis 'Anlage' ist nicht vorhanden.", ""},
        {"C:\\Projekte\\A:B",                    false, "Die Pfad Angabe enthält unerlaubte Zeichen   \r >  <  \"  ?  :  *  /  \\  | \r   .", "", true},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        ui_.ClearBoxes();
        // The drive is the text before the first backslash, so \Projekte\Anlage names an empty one
        // and its message has two blanks in a row. For a share the root is server and share
        // together: \\Server\Fehlt\A is reported as \\Server\Fehlt. Case does not matter, so
        // c:\projekte finds the existing Projekte.
        EXPECT_EQ(CreatePath(c.path), c.ok);
        if (*c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(dir.File(c.made)));
        }
        if (*c.box) {
            ASSERT_EQ(ui_.boxes().size(), 1u);
            EXPECT_EQ(ui_.boxes()[0].text, c.box);
            EXPECT_EQ(ui_.boxes()[0].style, 0);
            // The check's own box is titled "Information"; CreatePath's carry the application's title.
            EXPECT_EQ(ui_.boxes()[0].title, c.information ? "Information" : "OVSClientServerToSingle");
        } else {
            EXPECT_TRUE(ui_.boxes().empty());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("c/Projekte/A:B")));

    // A directory that cannot be made: the common error box, and what was made before stays.
    std::filesystem::create_directories(dir.File("c/Fest"));
    // Leaves an empty file named like a directory level, so creating that level has to fail.
    std::fclose(std::fopen(dir.File("c/Fest/Datei").c_str(), "w"));
    ui_.ClearBoxes();
    EXPECT_FALSE(CreatePath("C:\\Fest\\Datei\\Unter"));  // a file stands where a level should be
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].title, "CreatePath");
    // Tests for the start of the text only: rfind with position 0 can match nowhere else. What
    // follows the error number and description is left open.
    EXPECT_EQ(ui_.boxes()[0].text.rfind("58     File already exists", 0), 0u) << ui_.boxes()[0].text;

    // A relative text naming an existing directory passes at once.
    std::filesystem::path before = std::filesystem::current_path();
    // The same kind of text without a drive, "Anlage", failed above because no such directory
    // existed. From here "Projekte" does exist.
    std::filesystem::current_path(dir.File("c"));
    ui_.ClearBoxes();
    EXPECT_TRUE(CreatePath("Projekte"));
    EXPECT_TRUE(ui_.boxes().empty());
    // The current directory belongs to the whole process, so later tests would inherit it.
    std::filesystem::current_path(before);
}

}  // namespace
