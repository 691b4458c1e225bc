// bench/bench_merge.cpp
// The database merge on generated client/server pairs of 1,000, 10,000 and 100,000 texts (with groups,
// fonts, font classes and text flags in proportion), merged by CopyClientDatabaseData with client data
// kept. Each size runs in a child process of its own so that its peak memory is its own; the peak is
// taken over the merge alone (the high-water mark is reset after the pair has been written).
// Every saved row is synced to disk by the engine, so on a disk the time is mostly waiting for the
// device; BENCH_MERGE_DIR=/dev/shm measures the work itself.
// Usage: [BENCH_MERGE_DIR=dir] bench_merge [texts ...]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "database/MAccessDatabase.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/MResourceTable.h"
#include "testlib/merge_fixtures.h"

namespace {

class StatusForm : public platform::ui::Form {
 public:
    StatusForm() : platform::ui::Form("FCentral") {}
    platform::ui::Label lblInfo{*this, "lblInfo"};
    platform::ui::ProgressBar pgs{*this, "pgs"};
};

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    }
    return -1;
}

int RunOne(int32_t texts) {
    const char* base = std::getenv("BENCH_MERGE_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/bench_merge_XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    if (!dir) return 2;
    const std::string host(dir);
    testlib::GeneratedPair pair = testlib::GeneratePair(texts);
    if (!pair.server.Write(host + "/Single.ovs") || !pair.client.Write(host + "/Client.ovs")) return 3;
    size_t rows = 0;
    for (const auto& table : pair.client.Tables()) rows += table.rows.size();
    const size_t client_texts = pair.client.Tables()[4].rows.size();

    platform::ui::ScriptedUi ui;
    MResourceTable::FillMessageTable();
    StatusForm form;
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // reset the peak to the current size
    const long rss_before = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const bool ok = MAccessDatabase::CopyClientDatabaseData(form, testlib::WindowsPath(host), "Single",
                                                           testlib::WindowsPath(host), "Client", "", "Plant", true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = StatusKb("VmHWM");
    std::printf("%8d texts (%zu client texts, %zu client rows): %8.3f s, peak %7ld kB (%+ld kB over the %ld kB "
                "before the merge), %zu error boxes%s\n",
                texts, client_texts, rows, seconds, peak, peak - rss_before, rss_before, ui.boxes().size(),
                ok ? "" : ", driver failed");
    for (const auto& box : ui.boxes()) std::printf("    box %s: %s\n", box.title.c_str(), box.text.c_str());
    std::fflush(stdout);
    std::system(("rm -rf '" + host + "'").c_str());
    return ok && ui.boxes().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    int status = 0;
    for (int32_t texts : sizes) {
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) _exit(RunOne(texts));
        int child_status = 0;
        waitpid(child, &child_status, 0);
        if (!WIFEXITED(child_status) || WEXITSTATUS(child_status) != 0) status = 1;
    }
    return status;
}
