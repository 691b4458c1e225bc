// The store file shared by processes, and where it is by default on Linux.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/settings_registry.h"
#include "testlib/temp_dir.h"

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
