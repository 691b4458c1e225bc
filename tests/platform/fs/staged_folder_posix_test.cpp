#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fs/file_system.h"
#include "platform/fs/staged_folder.h"
#include "testlib/temp_dir.h"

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

}  // namespace
}  // namespace platform::fs
