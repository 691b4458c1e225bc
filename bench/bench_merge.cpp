// bench/bench_merge.cpp
// The database half of a conversion on generated client/server pairs of 1,000, 10,000 and 100,000
// texts (with groups, fonts, font classes and text flags in proportion), side by side with its floor,
// for both data-precedence choices.
//
//   conversion: a child process copies the server file to the single database and runs
//               CopyClientDatabaseData on it; timed from fork to exit, peak memory from the child's
//               maximum resident size (the parent stays small, so the figure is the merge's own);
//   floor:      a copy of the server file (cp) plus one full read of every user table of both files
//               by mdb-export, the fastest reader on the machine, one process per table as it runs.
//
// Each figure is the median of --runs runs (default 3), the runs of the conversion and of the floor
// taking turns so that both see the same machine. A pair is generated once per size, before timing.
// Every saved row reaches the file, and the files are synced when the databases close, so on a disk
// the time includes waiting for the device; BENCH_MERGE_DIR=/dev/shm measures the work itself.
// BENCH_MERGE_KEEP=DIR keeps the pair and the single database of each choice's last run there
// (Single-client.ovs, Single-server.ovs), to compare what two builds of the engine wrote.
// --merge DIR runs the conversion once on DIR/Server.ovs and DIR/Client.ovs (kept before), without
// the floor, for a profiler; --merge-here does the same without the child process, for a heap
// profiler that does not follow a fork.
// Usage: [BENCH_MERGE_DIR=dir] [BENCH_MERGE_KEEP=dir] bench_merge [--runs N] [texts ...]
//        bench_merge --merge|--merge-here DIR [client|server]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_floor.h"
#include "database/MAccessDatabase.h"
#include "jet/engine/database_file.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/MResourceTable.h"
#include "testlib/product/merge_fixtures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class StatusForm : public platform::ui::Form {
 public:
    StatusForm() : platform::ui::Form("FCentral") {}
    platform::ui::Label lblInfo{*this, "lblInfo"};
    platform::ui::ProgressBar pgs{*this, "pgs"};
};

// The conversion's database half as the child runs it: the exit status (0 after a clean run; the
// boxes shown are printed).
int MergeHere(const std::string& dir, int32_t texts, bool keep_client) {
    std::error_code error;
    std::filesystem::copy_file(dir + "/Server.ovs", dir + "/Single.ovs",
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return 3;
    platform::ui::ScriptedUi ui;
    MResourceTable::FillMessageTable();
    StatusForm form;
    const bool ok = MAccessDatabase::CopyClientDatabaseData(form, testlib::WindowsPath(dir), "Single",
                                                            testlib::WindowsPath(dir), "Client", "", "Plant",
                                                            keep_client);
    for (const auto& box : ui.boxes()) std::printf("    box %s: %s\n", box.title.c_str(), box.text.c_str());
    std::fflush(stdout);
    if (const char* keep = std::getenv("BENCH_MERGE_KEEP")) {
        const std::string to = std::string(keep) + "/" + std::to_string(texts);
        std::filesystem::create_directories(to);
        for (const char* name : {"Server.ovs", "Client.ovs"})
            std::filesystem::copy_file(dir + "/" + name, to + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing, error);
        std::filesystem::copy_file(dir + "/Single.ovs",
                                   to + (keep_client ? "/Single-client.ovs" : "/Single-server.ovs"),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    return ok && ui.boxes().empty() ? 0 : 1;
}

// The conversion's database half in a child process: seconds and the child's peak in kB; -1 seconds
// on failure (the child prints why).
std::pair<double, long> MergeOnce(const std::string& dir, int32_t texts, bool keep_client) {
    std::fflush(stdout);
    const auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) _exit(MergeHere(dir, texts, keep_client));
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, usage.ru_maxrss};
    return {seconds, usage.ru_maxrss};
}

struct SizeResult {
    int32_t texts = 0;
    double floor = 0;
    double merge[2] = {0, 0};  // server data kept, client data kept
};

bool RunSize(int32_t texts, int runs, SizeResult* result) {
    const char* base = std::getenv("BENCH_MERGE_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/bench_merge_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) return false;
    const std::string dir(made);
    std::fflush(stdout);
    // The pair is generated in a child of its own, so none of its memory is in the merge children.
    pid_t child = fork();
    if (child == 0) {
        testlib::GeneratedPair pair = testlib::GeneratePair(texts);
        _exit(pair.server.Write(dir + "/Server.ovs") && pair.client.Write(dir + "/Client.ovs") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ok) {
        std::map<std::string, std::vector<std::string>> tables{
            {dir + "/Server.ovs", bench::UserTables(dir + "/Server.ovs")},
            {dir + "/Client.ovs", bench::UserTables(dir + "/Client.ovs")}};
        const double inputs_kb = static_cast<double>(std::filesystem::file_size(dir + "/Server.ovs") +
                                                     std::filesystem::file_size(dir + "/Client.ovs")) /
                                 1024.0;
        std::vector<double> floors, merges[2];
        long peak[2] = {0, 0};
        for (int r = 0; r < runs && ok; ++r) {
            floors.push_back(bench::FloorOnce(dir + "/Server.ovs", dir + "/Floor.ovs", tables));
            for (int keep = 1; keep >= 0 && ok; --keep) {
                auto [seconds, kb] = MergeOnce(dir, texts, keep == 1);
                merges[keep].push_back(seconds);
                peak[keep] = std::max(peak[keep], kb);
                ok = seconds >= 0;
            }
            ok = ok && floors.back() >= 0;
        }
        if (ok) {
            result->texts = texts;
            result->floor = bench::Median(floors);
            std::printf(
                "%8d texts, inputs %.1f MB (server %.1f, client %.1f): floor %.3f s (cp + mdb-export of "
                "%zu + %zu tables)\n",
                texts, inputs_kb / 1024.0, std::filesystem::file_size(dir + "/Server.ovs") / 1048576.0,
                std::filesystem::file_size(dir + "/Client.ovs") / 1048576.0, result->floor,
                tables[dir + "/Server.ovs"].size(), tables[dir + "/Client.ovs"].size());
            for (int keep = 1; keep >= 0; --keep) {
                result->merge[keep] = bench::Median(merges[keep]);
                std::printf("    %-20s %8.3f s  ratio %5.2fx floor  peak %7.1f MB (%4.1fx the inputs)\n",
                            keep ? "client data kept:" : "server data kept:", result->merge[keep],
                            result->merge[keep] / result->floor, peak[keep] / 1024.0, peak[keep] / inputs_kb);
            }
        } else {
            std::printf("%8d texts: a run failed\n", texts);
        }
    }
    std::fflush(stdout);
    std::filesystem::remove_all(dir);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> sizes;
    int runs = 3;
    // In this process, for a heap profiler that does not follow a fork.
    if (argc >= 3 && std::string(argv[1]) == "--merge-here") {
        const bool keep_client = argc < 4 || std::string(argv[3]) != "server";
        return MergeHere(std::filesystem::absolute(argv[2]).string(), 0, keep_client);
    }
    if (argc >= 3 && std::string(argv[1]) == "--merge") {
        const bool keep_client = argc < 4 || std::string(argv[3]) != "server";
        auto [seconds, kb] = MergeOnce(std::filesystem::absolute(argv[2]).string(), 0, keep_client);
        std::printf("%.3f s, peak %.1f MB\n", seconds, kb / 1024.0);
        return seconds < 0 ? 1 : 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(a.c_str()));
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    std::printf(
        "median of %d runs; conversion = file copy + CopyClientDatabaseData in a process of its own\n", runs);
    int status = 0;
    std::vector<SizeResult> results;
    for (int32_t texts : sizes) {
        SizeResult r;
        if (RunSize(texts, runs, &r))
            results.push_back(r);
        else
            status = 1;
    }
    // Growth: each size against the one ten times smaller, when both ran.
    for (const SizeResult& big : results) {
        for (const SizeResult& small : results) {
            if (small.texts * 10 != big.texts) continue;
            std::printf("%d -> %d texts: time x%.1f (client data kept), x%.1f (server data kept)\n",
                        small.texts, big.texts, big.merge[1] / small.merge[1], big.merge[0] / small.merge[0]);
        }
    }
    return status;
}
