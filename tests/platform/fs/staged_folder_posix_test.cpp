#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/fs/commit_seam.h"
#include "platform/fs/file_system.h"
#include "platform/fs/leftovers.h"
#include "platform/fs/staged_folder.h"
#include "testlib/engine/temp_dir.h"

namespace platform::fs {
namespace {

// A process id that ran and has ended: a child that exits at once, reaped.
int EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<int>(child);
}

TEST(StagedFolderTest, AKilledRunsStagingIsRemovedALiveRunsIsKept) {
    testlib::TempDir dir;
    FileSystem fs;
    fs.MapDrive('C', dir.path());
    std::filesystem::create_directories(dir.File("Ziel"));
    const std::string dead = dir.File(".Ziel.staging-" + std::to_string(EndedProcessId()));
    const std::string live = dir.File(".Ziel.staging-" + std::to_string(getppid()));  // our parent runs
    const std::string other = dir.File(".Anders.staging-1");  // another folder's: not ours to judge
    for (const std::string& d : {dead, live, other}) std::filesystem::create_directories(d + "/OVFormula");
    {
        StagedFolder staging(fs, "C:\\Ziel");
        EXPECT_FALSE(std::filesystem::exists(dead));
        EXPECT_TRUE(std::filesystem::exists(live));
        EXPECT_TRUE(std::filesystem::exists(other));
        EXPECT_TRUE(std::filesystem::is_directory(staging.host_dir()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("Ziel")));  // nothing committed, nothing moved in
}

// A staged write goes straight to its name: when it fails (here the process's file size limit stands
// in for a full disk) a new file leaves no part of itself, and one that was there keeps its bytes.
TEST(StagedFolderTest, AFailedStagedWriteLeavesNoPartOfANewFileAndAnOldOneWhole) {
    testlib::TempDir dir;
    FileSystem fs;
    fs.MapDrive('C', dir.path());
    std::filesystem::create_directories(dir.File("Ziel"));
    StagedFolder staging(fs, "C:\\Ziel");
    fs.WriteBytes("C:\\Ziel\\Anlage.vbp", "alt");
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 4096;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(20000, 'x');
    bool new_failed = false, old_failed = false, copy_failed = false;
    try {
        fs.WriteBytes("C:\\Ziel\\FStart.frm", big);
    } catch (const Error&) {
        new_failed = true;
    }
    try {
        fs.WriteBytes("C:\\Ziel\\Anlage.vbp", big);
    } catch (const Error&) {
        old_failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::ofstream(dir.File("gross.bin"), std::ios::binary) << big;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        fs.CopyFile("C:\\gross.bin", "C:\\Ziel\\gross.bin");
    } catch (const Error&) {
        copy_failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(new_failed && old_failed && copy_failed);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(staging.host_dir()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Anlage.vbp"}) << "no part and no temporary file";
    std::ifstream in(staging.host_dir() + "/Anlage.vbp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alt");
}

// Every entry below `host_dir` ("<folder>" or the file's bytes), by its path relative to it.
std::map<std::string, std::string> Entries(const std::string& host_dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(host_dir)) {
        std::string bytes = "<folder>";
        if (e.is_regular_file()) {
            std::ifstream in(e.path());
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        entries[std::filesystem::relative(e.path(), host_dir).generic_string()] = bytes;
    }
    return entries;
}

// A folder the target lacks goes in by one rename of its staged folder; one that holds a folder
// without files goes file by file, so the target gets the same entries either way (no empty
// folder). Whichever step of the commit fails or is killed, the target ends as it was (the next run's
// Recover puts a killed one back).
TEST(StagedFolderTest, AFolderTheTargetLacksMovesInWholeAndACutAtAnyStepLeavesTheTargetAsItWas) {
    testlib::TempDir dir;
    FileSystem fs;
    fs.MapDrive('C', dir.path());
    const std::string target = dir.File("Ziel");
    std::filesystem::create_directories(target);
    std::ofstream(target + "/Anlage.vbp") << "alt";
    const auto before = Entries(target);
    const auto stage = [&](StagedFolder& staging) {
        fs.WriteBytes("C:\\Ziel\\Anlage.vbp", "neu");
        for (const char* folder : {"OVFormula", "OVFormula\\Bilder", "Teil", "Teil\\Leer", "Leer"})
            fs.CreateFolder(std::string("C:\\Ziel\\") + folder);
        fs.WriteBytes("C:\\Ziel\\OVFormula\\FStart.frm", "form");
        fs.WriteBytes("C:\\Ziel\\OVFormula\\Bilder\\FStart.frx", "bild");
        fs.WriteBytes("C:\\Ziel\\Teil\\Notiz.txt", "notiz");
        (void)staging;
    };

    std::vector<std::string> steps;
    SetCommitHook([&](const std::string& step) { steps.push_back(step); });
    {
        StagedFolder staging(fs, "C:\\Ziel");
        stage(staging);
        staging.Commit("C:\\Ziel.alt");
        ASSERT_TRUE(staging.Finish());
    }
    SetCommitHook({});
    const std::map<std::string, std::string> complete{{"Anlage.vbp", "neu"},
                                                      {"OVFormula", "<folder>"},
                                                      {"OVFormula/Bilder", "<folder>"},
                                                      {"OVFormula/Bilder/FStart.frx", "bild"},
                                                      {"OVFormula/FStart.frm", "form"},
                                                      {"Teil", "<folder>"},
                                                      {"Teil/Notiz.txt", "notiz"}};
    EXPECT_EQ(Entries(target), complete);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "move OVFormula\\"), steps.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), "move Teil\\Notiz.txt"), steps.end());
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const std::string& s) { return s.rfind("move ", 0) == 0; }),
              3);

    // Up to the journal that says every file is in: the caller's own step (Finish) comes after.
    ASSERT_EQ(steps.back(), "journal removed");
    for (size_t cut = 0; cut + 1 < steps.size(); ++cut) {
        for (const bool kill : {false, true}) {
            SCOPED_TRACE((kill ? "killed at " : "failed at ") + steps[cut]);
            std::filesystem::remove_all(target);
            std::filesystem::remove_all(dir.File("Ziel.alt"));
            std::filesystem::create_directories(target);
            std::ofstream(target + "/Anlage.vbp") << "alt";
            size_t seen = 0;
            const auto cut_here = [&](const std::string&) {
                if (seen++ != cut) return;
                if (kill) _exit(9);
                throw Error(61, "Disk full");
            };
            if (kill) {
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    SetCommitHook(cut_here);
                    StagedFolder staging(fs, "C:\\Ziel");
                    stage(staging);
                    staging.Commit("C:\\Ziel.alt");
                    _exit(0);
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the child was not cut";
                StagedFolder::Recover(fs, "C:\\Ziel", [](const std::string&) { return false; });
            } else {
                SetCommitHook(cut_here);
                StagedFolder staging(fs, "C:\\Ziel");
                stage(staging);
                EXPECT_THROW(staging.Commit("C:\\Ziel.alt"), Error);
                SetCommitHook({});
            }
            EXPECT_EQ(Entries(target), before);
        }
    }
}

// Temporary files of whole-file writes are named after their process: a killed writer's go, a live
// one's and other files stay.
TEST(LeftoversTest, TemporariesOfEndedProcessesAreRemoved) {
    testlib::TempDir dir;
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string dead = ".registry.reg.ovs-" + std::to_string(ended) + "-a1B2c3";
    const std::string live = ".registry.reg.ovs-" + std::to_string(getppid()) + "-a1B2c3";
    const std::string report = ".Konvertierungsbericht.txt.ovs-" + std::to_string(ended) + "-zz";
    for (const std::string& name :
         {dead, live, report, std::string(".ovs-12-x"), std::string("registry.reg")})
        std::ofstream(dir.File(name)) << "x";
    std::vector<std::string> removed = RemoveLeftoverTemporaries(dir.path());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{report, dead}));
    EXPECT_TRUE(std::filesystem::exists(dir.File(live)));
    EXPECT_TRUE(std::filesystem::exists(dir.File("registry.reg")));
    EXPECT_EQ(TemporaryOwner(".Anlage.vbp.ovs-4711-XyZ123"), 4711);
    EXPECT_EQ(TemporaryOwner("Anlage.vbp.ovs-4711-XyZ123"), 0);
    EXPECT_EQ(TemporaryOwner(".Anlage.vbp.ovs-4711"), 0);
}

}  // namespace
}  // namespace platform::fs
