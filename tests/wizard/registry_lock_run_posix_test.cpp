// A run whose registration finds the settings registry held by another program: the wait shows in
// the status line, a stop ends it, and the run gives up in time; either way nothing is moved in and
// nothing registered, because the lock is taken before the move-in.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <csignal>
#include <filesystem>

#include "support/MGlobalVars.h"
#include "support/stop_request.h"
#include "testlib/engine/file_contents.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"
#include "wizard/wizard_calls.h"

namespace {

using testlib::WizardTest;

// Drives one whole conversion against a registry lock that a forked child process really holds,
// once until the wait gives up and once until a stop request cuts it short. The fixture shortens
// the wait limits and owns the child, and the test watches the status texts to time the stop. Both
// passes share the one child, so the lock stays held from the first pass until TearDown.
constexpr const char* kWaiting = "waiting for the settings registry, held by another program\xE2\x80\xA6";

class RegistryLockRunTest : public WizardTest {
 public:
    void SetUp() override {
        WizardTest::SetUp();
        WriteDesignerPair();
        WriteRealPair();
        saved_ = wizard_calls::RegistryWait();
        // The notice must come well before the limit: at 30 ms of 300 ms both passes get to see
        // it.
        wizard_calls::RegistryWait().say_after = std::chrono::milliseconds(30);
        wizard_calls::RegistryWait().give_up_after = std::chrono::milliseconds(300);
    }
    void TearDown() override {
        // The guard matters: kill with pid 0 would signal the test's own process group. The
        // child's death also frees its lock.
        if (other_ > 0) {
            kill(other_, SIGKILL);
            waitpid(other_, nullptr, 0);
        }
        wizard_calls::RegistryWait() = saved_;
        support::ClearStopRequest();
        WizardTest::TearDown();
    }
    // Another program takes the registry file's lock and keeps it.
    void HoldRegistry() {
        const std::string lock = tmp_.File("registry.reg") + ".lock";
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        other_ = fork();
        if (other_ == 0) {
            int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
            // The child opens the file itself, after the fork, so the parent shares no descriptor
            // that carries the lock. _exit skips the exit handlers inherited from the test
            // program.
            if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
            (void)write(ready[1], "x", 1);
            pause();
            _exit(0);
        }
        char c = 0;
        // Blocks until the child's byte arrives, which is sent only after flock succeeded, so the
        // lock is held once this returns.
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        close(ready[1]);
    }
    pid_t other_ = 0;
    platform::registry::LockWait saved_;
};

TEST_F(RegistryLockRunTest, AHeldRegistryIsWaitedForInViewAndNothingIsMovedInWithoutIt) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped while waiting" : "waited until the limit");
        std::filesystem::remove_all(Host("C:\\Neu"));
        Touch("C:\\Neu\\Anlage\\Notizen.txt", "meins");
        ui_.Answer(platform::ui::kOk);  // the directory is not empty
        if (other_ == 0) HoldRegistry();
        FCentral frm;
        FillPair(frm);
        testlib::StatusRecorder status(frm);
        ui_.on_do_events = [&] {
            // Stops only while the notice is the latest status text, so the request lands inside
            // the wait and not in an earlier stage.
            if (stop && !status.texts.empty() && status.texts.back() == kWaiting) support::RequestStop();
        };
        frm.cmdConvert.Click();
        // The callback refers to this pass's locals and must go before they do.
        ui_.on_do_events = {};
        support::ClearStopRequest();
        EXPECT_EQ(std::count(status.texts.begin(), status.texts.end(), kWaiting), 1);
        EXPECT_EQ(std::count(status.texts.begin(), status.texts.end(), "Das Projekt wird registriert."), 0);
        EXPECT_EQ(MGlobalVars::gsConvertResult, "");
        EXPECT_EQ(fs().Files("C:\\Neu\\Anlage"), std::vector<std::string>{"Notizen.txt"});
        EXPECT_TRUE(fs().SubFolders("C:\\Neu\\Anlage").empty());
        const std::string& report = MGlobalVars::LastReportText();
        EXPECT_NE(report.find("Das Single Projekt Verzeichnis ist unverändert."), std::string::npos)
            << report;
        EXPECT_NE(report.find(stop ? "WriteServerRegistry: 18 "
                                   : "WriteServerRegistry: 70 Zugriff verweigert: der Einstellungsspeicher "),
                  std::string::npos)
            << report;
        // The 300 is give_up_after from SetUp; the stopped pass just looks for its own text again.
        EXPECT_NE(report.find(stop ? "WriteServerRegistry: 18 " : "nach 300 ms aufgegeben"),
                  std::string::npos)
            << report;
    }
}

}  // namespace
