// The store file shared by processes, and where it is by default on Linux.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/file.h>

#include <fcntl.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/fs/commit_seam.h"
#include "platform/registry/settings_registry.h"
#include "testlib/engine/temp_dir.h"

namespace platform::registry {
namespace {

const std::string kBase = "Software\\TEMBRAX GmbH\\Orvella\\4.0";

// Both children write to one store file, each under its own key, P0 or P1. A writer that saved the
// whole file from an outdated copy would wipe out values of the other, and the count at the end
// would fall short.
TEST(SettingsRegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    testlib::TempDir dir;
    const std::string store = dir.File("shared.reg");
    constexpr int kValues = 500;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            int status = 0;
            try {
                // Each child opens the store after the fork, so the two share nothing but the
                // file.
                RegistryAccess reg = SettingsRegistry(store).GetRegistry();
                for (int i = 0; i < kValues; ++i) {
                    // The factor keeps the values of the two children apart: P0 holds 0 to 499, P1
                    // holds 100000 to 100499.
                    reg.WriteValue(kHKeyLocalMachine, kBase + "\\Projects\\P" + std::to_string(p),
                                   "V" + std::to_string(i), std::to_string(p * 100000 + i));
                }
            } catch (...) {
                // An exception must not leave the child, or it would climb into the test framework
                // in a second copy of the process. The exit status carries the failure to the
                // parent instead.
                status = 1;
            }
            // _exit ends the child without running the exit handlers and destructors it inherited
            // from the parent.
            _exit(status);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status means something only after a normal exit, so WIFEXITED is asked first; a
        // child killed by a signal fails here too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryAccess reg = SettingsRegistry(store).GetRegistry();
    int found = 0;
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kValues; ++i) {
            // The comparison adds 1 or 0. A lost value reads as the empty default and adds
            // nothing.
            found += reg.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\P" + std::to_string(p),
                                   "V" + std::to_string(i), "") == std::to_string(p * 100000 + i);
        }
    }
    EXPECT_EQ(found, 2 * kValues);
    // No temporary file is left beside the store.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "shared.reg" || name == "shared.reg.lock") << name;
    }
}

// Another program holding the store's lock: a child that takes it and keeps it for `hold_ms`, or
// until it is killed. The lock is taken before this returns.
pid_t HoldLockInChild(const std::string& store, int hold_ms) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        int fd = open((store + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        (void)write(ready[1], "x", 1);
        usleep(static_cast<useconds_t>(hold_ms) * 1000);
        _exit(0);
    }
    char c = 0;
    (void)read(ready[0], &c, 1);
    close(ready[0]);
    close(ready[1]);
    return child;
}

// The wait for a lock another program holds: said once after `say_after`, given up after
// `give_up_after` with error 70 naming the store, ended by a stop with error 18, and over as soon as
// the other program lets go. Writes made while this process holds the lock take it without waiting,
// and the four values of a registration are one replacement of the store.
TEST(SettingsRegistryTest, TheLockIsWaitedForBoundedSaidAndStoppable) {
    testlib::TempDir dir;
    const std::string store = dir.File("held.reg");
    RegistryAccess reg = SettingsRegistry(store).GetRegistry();
    struct Case {
        const char* name;
        int hold_ms;  // how long the other program keeps the lock
        bool stop;    // a stop is asked for while waiting
        int error;    // 0 when the lock is had
    } const cases[] = {
        {"held past the limit", 5000, false, 70},
        {"a stop while waiting", 5000, true, 18},
        {"let go after a while", 150, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t other = HoldLockInChild(store, c.hold_ms);
        ASSERT_GT(other, 0);
        int said = 0, asked = 0;
        LockWait wait;
        wait.say_after = std::chrono::milliseconds(40);
        wait.give_up_after = std::chrono::milliseconds(400);
        wait.waiting = [&] { ++said; };
        wait.stop = [&] { return c.stop && ++asked > 5; };
        int error = 0;
        std::string description;
        std::unique_ptr<RegistryHold> hold;
        try {
            hold = reg.Hold(wait);
        } catch (const Error& e) {
            error = e.number();
            description = e.what();
        }
        EXPECT_EQ(error, c.error) << description;
        EXPECT_EQ(said, 1) << "the wait is said once, after say_after";
        if (c.error == 70) {
            EXPECT_NE(description.find(store), std::string::npos) << description;
            EXPECT_NE(description.find("held by another program"), std::string::npos) << description;
        }
        if (c.error == 0) {
            ASSERT_TRUE(hold);
            int replacements = 0;
            fs::SetCommitHook([&](const std::string& step) { replacements += step == "registry"; });
            reg.WriteValues(kHKeyLocalMachine, kBase + "\\Projects\\Anlage",
                            {{"LastTimeChange", "2027-01-05 01:00:00"},
                             {"Path", "C:\\Neu\\Anlage"},
                             {"ProjectType", "Single"},
                             {"OrvellaVersion", "4.0"}});
            fs::SetCommitHook({});
            EXPECT_EQ(replacements, 1);
            EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Anlage", "ProjectType", ""),
                      "Single");
            hold.reset();
        }
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
}

// The steps build on each other, as the environment and the path option belong to the whole
// process: each source is set while the weaker ones are still in place, so every check shows which
// one wins. A path given to the constructor beats them all.
TEST(SettingsRegistryTest, StoreLocationOptionThenEnvironmentThenHome) {
    const char* home = std::getenv("HOME");
    // Copied into a string because the setenv below may invalidate the pointer from getenv.
    std::string saved_home = home != nullptr ? home : "";
    setenv("HOME", "/home/someone", 1);
    unsetenv("OVS_REGISTRY");
    EXPECT_EQ(SettingsRegistry::DefaultStorePath(), "/home/someone/.config/ovs/registry.reg");
    setenv("OVS_REGISTRY", "/srv/env.reg", 1);
    EXPECT_EQ(SettingsRegistry().StorePath(), "/srv/env.reg");
    SettingsRegistry::SetStorePathOption("/srv/option.reg");
    EXPECT_EQ(SettingsRegistry().StorePath(), "/srv/option.reg");
    EXPECT_EQ(SettingsRegistry("/fixed.reg").StorePath(), "/fixed.reg");
    // The option is static and would outlast this test; after this call the environment variable,
    // still set, counts again.
    SettingsRegistry::SetStorePathOption("");
    EXPECT_EQ(SettingsRegistry().StorePath(), "/srv/env.reg");
    unsetenv("OVS_REGISTRY");
    setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace platform::registry
