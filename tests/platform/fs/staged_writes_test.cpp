// Files written below a staging folder get no sync of their own: the move-in syncs every one of them
// in one pass before the first takes its place, and (where the host syncs folders) the folders the
// moves changed before the journal says every file is in. Seen through the sync observer and the
// commit hook (platform/fs/commit_seam.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/commit_seam.h"
#include "platform/fs/file_system.h"
#include "platform/fs/leftovers.h"
#include "platform/fs/staged_folder.h"
#include "platform/fs/staged_writes.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"

namespace platform::fs {
namespace {

namespace sfs = std::filesystem;

std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

class StagedWritesTest : public ::testing::Test {
 protected:
    void SetUp() override { fs_.MapDrive('C', tmp_.path()); }
    void TearDown() override {
        SetSyncObserver({});
        SetCommitHook({});
    }
    std::string Host(const std::string& relative) const { return Slashed(tmp_.File(relative)); }
    testlib::TempDir tmp_;
    FileSystem fs_;
};

TEST_F(StagedWritesTest, EveryStagedFileIsSyncedBeforeTheFirstMovesIn) {
    sfs::create_directories(testlib::Utf8Path(tmp_.File("Ziel")));
    fs_.WriteBytes("C:\\Ziel\\Anlage.vbp", "alt");
    std::set<std::string> synced;
    SetSyncObserver([&](const std::string& host) { synced.insert(Slashed(host)); });
    std::map<std::string, std::set<std::string>> synced_at;  // step -> what was synced before it
    SetCommitHook([&](const std::string& step) { synced_at.emplace(step, synced); });

    std::set<std::string> staged;
    {
        StagedFolder staging(fs_, "C:\\Ziel");
        // New files, one replaced within the staging folder, a copy, and one that replaces a file of
        // the folder when it moves in.
        fs_.CreateFolder("C:\\Ziel\\OVFormula");
        fs_.WriteLines("C:\\Ziel\\OVFormula\\FStart.frm", {"erst"});
        fs_.WriteLines("C:\\Ziel\\OVFormula\\FStart.frm", {"Begin VB.Form FStart", "End"});
        fs_.WriteBytes("C:\\Ziel\\Anlage.vbp", "neu");
        fs_.CopyFile("C:\\Ziel\\Anlage.vbp", "C:\\Ziel\\Kopie.vbp");
        // A read-only one too: a flush needs write access on Windows.
        fs_.WriteBytes("C:\\Ziel\\Nur.txt", "lesen");
        fs_.SetAttributes("C:\\Ziel\\Nur.txt", kReadOnly);
        EXPECT_TRUE(synced.empty()) << "a staged write syncs nothing";
        for (const auto& e : sfs::recursive_directory_iterator(testlib::Utf8Path(staging.host_dir()))) {
            EXPECT_EQ(TemporaryOwner(e.path().filename().string()), 0) << "no temporary file: " << e.path();
            if (e.is_regular_file()) staged.insert(Slashed(e.path().string()));
        }
        ASSERT_EQ(staged.size(), 4u);
        staging.Commit("C:\\Ziel.alt", "note");
        EXPECT_TRUE(staging.Finish());
    }
    ASSERT_TRUE(synced_at.count("journal"));
    for (const auto& [step, before] : synced_at) {
        if (step == "sync") continue;  // the pass itself
        SCOPED_TRACE(step);
        for (const std::string& file : staged) EXPECT_TRUE(before.count(file)) << file << " not synced";
    }
#ifndef _WIN32
    // NTFS logs the entries itself; elsewhere the folders that got them are synced.
    for (const char* folder : {"Ziel", "Ziel/OVFormula", "Ziel.alt"})
        EXPECT_TRUE(synced_at["journal: every file in"].count(Host(folder))) << folder;
#endif
    EXPECT_EQ(testlib::ReadText(tmp_.File("Ziel/OVFormula/FStart.frm")), "Begin VB.Form FStart\r\nEnd\r\n");
    EXPECT_EQ(testlib::ReadText(tmp_.File("Ziel/Anlage.vbp")), "neu");
    EXPECT_EQ(testlib::ReadText(tmp_.File("Ziel/Kopie.vbp")), "neu");
    EXPECT_EQ(testlib::ReadText(tmp_.File("Ziel.alt/Anlage.vbp")), "alt");
    EXPECT_EQ(testlib::ReadText(tmp_.File("Ziel/Nur.txt")), "lesen");
    EXPECT_EQ(fs_.GetAttributes("C:\\Ziel\\Nur.txt") & kReadOnly, kReadOnly);
}

// Only what lies below a marked folder is staged: a path that merely starts alike, or differs in
// case on a host where case makes another folder, keeps its own sync.
TEST(StagedPathTest, OnlyPathsBelowAMarkedFolderAreStaged) {
    const std::string folder = "/p/.Anlage.staging-42";
    BeginStaging(folder + "/");
    BeginStaging(folder);  // a second mark of the same folder
    const struct {
        const char* path;
        bool staged;
    } kCases[] = {
        {"/p/.Anlage.staging-42/Anlage.vbp", true},
        {"/p/.Anlage.staging-42/OVFormula/FStart.frm", true},
        {"\\p\\.Anlage.staging-42\\Anlage.vbp", true},
        {"/p/.Anlage.staging-42", false},
        {"/p/.Anlage.staging-42/", false},
        {"/p/.Anlage.staging-421/Anlage.vbp", false},
        {"/p/.anlage.staging-42/Anlage.vbp", false},
        {"/p/Anlage/Anlage.vbp", false},
    };
    for (const auto& k : kCases) EXPECT_EQ(IsStagedPath(k.path), k.staged) << k.path;
    EndStaging(folder);
    EXPECT_TRUE(IsStagedPath(folder + "/Anlage.vbp")) << "still marked once";
    EndStaging(folder);
    EXPECT_FALSE(IsStagedPath(folder + "/Anlage.vbp"));
}

}  // namespace
}  // namespace platform::fs
