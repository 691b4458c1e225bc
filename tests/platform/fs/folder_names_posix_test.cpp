// The names of a folder are kept between case-blind lookups: whatever changes the folder behind the
// file system object's back (another program, a fork of this one) shows in the next lookup as it
// would in a fresh read of the folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/folder_names.h"
#include "platform/text/case.h"
#include "testlib/engine/temp_dir.h"

namespace platform::fs {
namespace {

namespace sfs = std::filesystem;

// What a read of the folder at this moment finds.
std::optional<std::string> Fresh(const std::string& dir, const std::string& name) {
    std::optional<std::string> best;
    std::error_code ec;
    for (const auto& e : sfs::directory_iterator(dir, ec)) {
        const std::string entry = e.path().filename().string();
        if (text::EqualsCaseBlind(entry, name) && (!best || entry < *best)) best = entry;
    }
    return best;
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(FolderNamesTest, ChangesMadeBehindTheLookupsShowInTheNextOne) {
    testlib::TempDir tmp;
    const std::string dir = tmp.File("Anlage");
    sfs::create_directories(dir);
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* looked_for;
        std::optional<std::string> expected;
    };
    const std::vector<Step> steps = {
        {"nothing there", [] {}, "FSTART.FRM", std::nullopt},
        {"made", [&] { Touch(dir + "/FStart.frm"); }, "FSTART.FRM", "FStart.frm"},
        {"a second spelling: the first in byte order", [&] { Touch(dir + "/fstart.frm"); }, "fStart.Frm",
         "FStart.frm"},
        {"the first removed", [&] { sfs::remove(dir + "/FStart.frm"); }, "FSTART.FRM", "fstart.frm"},
        {"renamed away", [&] { sfs::rename(dir + "/fstart.frm", dir + "/Alt.frm"); }, "FSTART.FRM",
         std::nullopt},
        {"renamed in", [&] { sfs::rename(dir + "/Alt.frm", dir + "/FSTART.frm"); }, "fstart.frm",
         "FSTART.frm"},
        {"a folder", [&] { sfs::create_directory(dir + "/OVFormula"); }, "ovformula", "OVFormula"},
        {"non-ASCII letters", [&] { Touch(dir + "/Übersicht.frm"); }, "üBERSICHT.FRM", "Übersicht.frm"},
        {"the folder replaced by another of its name",
         [&] {
             sfs::rename(dir, tmp.File("Anlage.alt"));
             sfs::create_directories(dir);
             Touch(dir + "/Neu.frm");
         },
         "FSTART.FRM", std::nullopt},
        {"in the new folder", [] {}, "NEU.FRM", "Neu.frm"},
        {"the folder gone", [&] { sfs::remove_all(dir); }, "NEU.FRM", std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(FindCaseBlind(dir, step.looked_for), step.expected);
        EXPECT_EQ(FindCaseBlind(dir, step.looked_for), Fresh(dir, step.looked_for));
    }
}

// A child of fork() starts with the parent's memory: were it to read the parent's change notices,
// the parent would miss the changes they told of.
TEST(FolderNamesTest, AForkedChildsLookupsTakeNothingFromTheParent) {
    testlib::TempDir tmp;
    const std::string dir = tmp.File("Ziel");
    sfs::create_directories(dir);
    ASSERT_EQ(FindCaseBlind(dir, "NEU.TXT"), std::nullopt);  // the folder's names are kept from here
    Touch(dir + "/Neu.txt");                                 // a notice waits for the next lookup
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(FindCaseBlind(dir, "neu.TXT") == std::optional<std::string>("Neu.txt") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not find the file";
    EXPECT_EQ(FindCaseBlind(dir, "NEU.TXT"), "Neu.txt");
    Touch(dir + "/Zweite.txt");
    EXPECT_EQ(FindCaseBlind(dir, "ZWEITE.TXT"), "Zweite.txt");
}

}  // namespace
}  // namespace platform::fs
