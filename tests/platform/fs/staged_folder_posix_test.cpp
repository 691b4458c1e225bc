#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
