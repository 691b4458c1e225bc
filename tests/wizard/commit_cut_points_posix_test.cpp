// The move-in and the registration are one commit: whichever of its steps a run fails at (an I/O
// error) or is killed at (SIGKILL, here a child process that ends itself there), the single directory
// and the registry end up as they were before or as the completed run leaves them, never in between,
// and the next run completes the conversion. Each step of one run is cut in turn, through the commit
// hook every step passes (platform/fs/commit_seam.h).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/fs/commit_seam.h"
#include "support/MGlobalVars.h"
#include "testlib/engine/file_contents.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::WizardTest;

// Every file below the host folder with its bytes; hidden siblings and reports are listed by name.
std::map<std::string, std::string> Snapshot(const std::string& host_dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(host_dir)) {
        const std::string relative = std::filesystem::relative(e.path(), host_dir).generic_string();
        files[relative] = e.is_regular_file() ? testlib::ReadText(e.path().string()) : "<folder>";
    }
    return files;
}

class CommitCutPointsTest : public WizardTest {
 public:
    void SetUp() override {
        WizardTest::SetUp();
        WriteDesignerPair();
        WriteRealPair();
    }
    void TearDown() override {
        platform::fs::SetCommitHook({});
        WizardTest::TearDown();
    }
    // The single directory as a user's earlier conversion left it: two files the run replaces and
    // one of the user's own; nothing registered under the name.
    void ResetSingle() {
        std::filesystem::remove_all(Host("C:\\Neu"));
        std::filesystem::remove(tmp_.File("registry.reg"));
        WriteMachine(testlib::kBase, "Path", "C:\\Orvella");
        MakeRegistered("Client", "C:\\Projekte\\Client");
        MakeRegistered("Server", "C:\\Projekte\\Server");
        Touch("C:\\Neu\\Anlage\\Anlage.vbp", "alt");
        Touch("C:\\Neu\\Anlage\\OVFormula\\Anlage Formula.vbp", "alt formula");
        Touch("C:\\Neu\\Anlage\\Notizen.txt", "meins");
    }
    void MakeRegistered(const std::string& name, const std::string& dir) {
        WriteMachine(std::string(testlib::kProjects) + "\\" + name, "Path", dir);
    }
    void Run() {
        ui_.Answer(platform::ui::kOk);  // the directory is not empty
        FCentral frm;
        FillPair(frm);
        frm.cmdConvert.Click();
    }
    std::string Registered(const std::string& value) const {
        return ReadMachine(std::string(testlib::kProjects) + "\\Anlage", value);
    }
    // "before", "complete" or what is wrong with the state, for the directory, its siblings and the
    // registry together.
    std::string State(const std::map<std::string, std::string>& before, bool journal_may_stay = false) {
        auto now = Snapshot(Host("C:\\Neu"));
        bool journal = false;
        for (auto it = now.begin(); journal_may_stay && it != now.end();) {
            const bool is_journal = it->first.rfind(".Anlage.commit-", 0) == 0;
            journal = journal || is_journal;
            it = is_journal ? now.erase(it) : std::next(it);
        }
        now.erase("Anlage.Konvertierungsbericht.txt");  // a failed run's report, beside
        now.erase("Anlage/Konvertierungsbericht.txt");  // a completed one's
        const bool registered = Registered("Path") == "C:\\Neu\\Anlage";
        const bool values = Registered("ProjectType") == "Single" && Registered("OrvellaVersion") == "4.0" &&
                            Registered("LastTimeChange") != "FEHLER";
        if (now == before && Registered("Path") == "FEHLER" && Registered("ProjectType") == "FEHLER")
            return "before";
        // Beside the directory only backup folders (a run that replaced files again adds one), one
        // of them with the user's old versions; no journal, no staging folder.
        bool kept = false, only_backups = true;
        for (const auto& [name, bytes] : now) {
            if (name.find('/') != std::string::npos || name == "Anlage") continue;
            if (name.rfind("Anlage.backup-", 0) != 0) only_backups = false;
            kept = kept || (now[name + "/Anlage.vbp"] == "alt" &&
                            now[name + "/OVFormula/Anlage Formula.vbp"] == "alt formula");
        }
        const bool moved_in = now.count("Anlage/Anlage.ovs") == 1 && now.count("Anlage/Anlage.vbg") == 1 &&
                              now["Anlage/Anlage.vbp"] != "alt" && now["Anlage/Notizen.txt"] == "meins";
        if (registered && values && moved_in && kept && only_backups)
            return journal ? "complete, its journal left for the next run" : "complete";
        std::string what = std::string("between:") + (registered ? " registered" : "") +
                           (values ? " values" : "") + (moved_in ? " moved-in" : "") +
                           (kept ? " backup" : "");
        for (const auto& [name, bytes] : now) {
            if (name.find('/') == std::string::npos) what += " [" + name + "]";
        }
        return what;
    }
};

TEST_F(CommitCutPointsTest, EveryStepOfTheCommitFailedOrKilledLeavesBeforeOrCompleteAndTheNextRunCompletes) {
    ResetSingle();
    const auto before = Snapshot(Host("C:\\Neu"));
    std::vector<std::string> steps;
    platform::fs::SetCommitHook([&](const std::string& step) { steps.push_back(step); });
    Run();
    platform::fs::SetCommitHook({});
    ASSERT_EQ(MGlobalVars::gsConvertResult, "Anlage");
    ASSERT_EQ(State(before), "complete");
    // The staged files synced, the journal, each file aside and in, the journal again, the registry,
    // the journal's end.
    ASSERT_GE(steps.size(), 9u);
    EXPECT_EQ(steps[0], "sync");
    EXPECT_EQ(steps[1], "journal");
    EXPECT_EQ(steps[steps.size() - 2], "registry");
    EXPECT_EQ(steps.back(), "journal removed");

    for (size_t cut = 0; cut < steps.size(); ++cut) {
        for (const bool kill : {false, true}) {
            SCOPED_TRACE((kill ? "killed at step " : "failed at step ") + std::to_string(cut) + " (" +
                         steps[cut] + ")");
            ResetSingle();
            size_t seen = 0;
            const auto cut_here = [&](const std::string&) {
                if (seen++ != cut) return;
                if (kill) _exit(9);
                throw platform::Error(61, "Disk full");
            };
            std::string after;
            if (kill) {
                std::fflush(nullptr);
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    platform::fs::SetCommitHook(cut_here);
                    Run();
                    _exit(0);
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the child was not cut";
                // The next run's first act puts the commit back or lets it stand: seen here by a run
                // whose own commit fails at its first step and so changes nothing itself.
                size_t own = 0;
                platform::fs::SetCommitHook([&](const std::string&) {
                    if (own++ == 0) throw platform::Error(61, "Disk full");
                });
                Run();
                platform::fs::SetCommitHook({});
                after = State(before);
                // A commit that stood leaves the run nothing to do but register again over it.
                EXPECT_TRUE(after == "before" || after == "complete") << after;
                EXPECT_EQ(after, cut + 1 == steps.size() ? "complete" : "before");
            } else {
                platform::fs::SetCommitHook(cut_here);
                Run();
                platform::fs::SetCommitHook({});
                after = State(before, true);
                if (cut + 1 == steps.size()) {
                    // The registration was written: the commit stands, and the journal it could not
                    // remove says so to the next run.
                    EXPECT_EQ(after, "complete, its journal left for the next run");
                    EXPECT_EQ(MGlobalVars::gsConvertResult, "Anlage");
                } else {
                    EXPECT_EQ(after, "before");
                    EXPECT_EQ(MGlobalVars::gsConvertResult, "");
                    // The report says what stayed: nothing.
                    EXPECT_NE(MGlobalVars::LastReportText().find("unverändert"), std::string::npos)
                        << MGlobalVars::LastReportText();
                }
            }
            std::printf("  cut %2zu %-34s %-7s -> %s", cut, steps[cut].c_str(), kill ? "killed" : "failed",
                        after.c_str());
            Run();
            std::printf(", rerun: %s\n", State(before).c_str());
            EXPECT_EQ(MGlobalVars::gsConvertResult, "Anlage");
            EXPECT_EQ(State(before), "complete");
        }
    }
}

}  // namespace
