// bench/bench_convert.cpp
// The whole product on generated client/server project pairs of 10,000, 100,000 and 1,000,000 texts,
// side by side with its floor, for both data-precedence choices.
//
//   pair:       the demo's designer projects, installation and registry, with the two project
//               databases replaced by generated ones of the size asked (groups, fonts, font classes
//               and text flags in proportion, as bench_merge has them);
//   conversion: `ovs-convert --batch --yes --report-json FILE` in a child process, timed from fork to
//               exit, peak memory from the child's maximum resident size; the single project and the
//               registry's new entry are taken away between runs (outside the time);
//   floor:      a copy of the server file (cp) plus one full read of every user table of both files
//               by mdb-export, the fastest reader on the machine, one process per table as it runs.
//
// Each figure is the median of --runs runs (default 3), the runs of the conversion and of the floor
// taking turns so that both see the same machine. Besides time and peak, a run's stderr is read as it
// comes: the row-count lines ("... Zeilen") are counted and the shortest gap between two of them is
// shown, since they must come at most once a second.
// BENCH_CONVERT_DIR=dir puts the pairs there (default /tmp); BENCH_CONVERT_KEEP=dir keeps, per size,
// the single database, the report and its JSON of each choice's last run, to compare two builds.
// --convert PATH runs another ovs-convert (default: the one built beside this benchmark).
// --pair DIR TEXTS only generates a pair in DIR (a new directory), for a profiler's own runs; the
// command line to convert it is printed.
// Usage: [BENCH_CONVERT_DIR=dir] [BENCH_CONVERT_KEEP=dir] bench_convert [--runs N] [--convert PATH]
//        [texts ...]
//        bench_convert --pair DIR TEXTS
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

#include "app/ovs_convert/demo_pair.h"
#include "bench_floor.h"
#include "jet/engine/database_file.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/registry/settings_registry.h"
#include "testlib/product/merge_fixtures.h"

extern char** environ;

namespace {

namespace sfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the pair's pieces are, below the pair's directory.
struct PairFiles {
    std::string dir;
    std::string Drive() const { return dir + "/c"; }
    std::string Registry() const { return dir + "/registry.reg"; }
    std::string FreshRegistry() const { return dir + "/registry.fresh"; }
    std::string Server() const {
        return Drive() + "/Projekte/" + ovs_convert::demo::kServer + "/" + ovs_convert::demo::kServer +
               ".ovs";
    }
    std::string Client() const {
        return Drive() + "/Projekte/" + ovs_convert::demo::kClient + "/" + ovs_convert::demo::kClient +
               ".ovs";
    }
    std::string Single() const { return Drive() + "/Projekte/" + ovs_convert::demo::kSingle; }
    std::string Json() const { return dir + "/report.json"; }
};

// Builds the pair in files.dir (which exists and is empty), in a child process of its own so that
// none of the generator's memory or state is in the parent; false on failure.
bool MakePair(const PairFiles& files, int32_t texts) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        std::error_code ec;
        sfs::create_directories(files.Drive(), ec);
        platform::registry::SettingsRegistry::SetStorePathOption(files.Registry());
        platform::fs::FileSystem::Instance().MapDrive('C', files.Drive());
        std::string error;
        bool built = false;
        try {
            built = ovs_convert::demo::BuildPair(files.dir, error);
        } catch (const platform::Error& e) {
            error = e.description();
        }
        if (!built) {
            std::fprintf(stderr, "building the pair failed: %s\n", error.c_str());
            _exit(1);
        }
        sfs::remove(files.Server(), ec);
        sfs::remove(files.Client(), ec);
        testlib::GeneratedPair pair = testlib::GeneratePair(texts);
        if (!pair.server.Write(files.Server()) || !pair.client.Write(files.Client())) _exit(1);
        sfs::copy_file(files.Registry(), files.FreshRegistry(), ec);
        _exit(ec ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> ConvertArgs(const std::string& convert, const PairFiles& files, bool keep_client) {
    return {convert,
            "--batch",
            "--registry",
            files.Registry(),
            "--drive",
            "C:=" + files.Drive(),
            "--single-name",
            ovs_convert::demo::kSingle,
            "--single-path",
            ovs_convert::demo::kSinglePath,
            "--keep",
            keep_client ? "client" : "server",
            "--yes",
            "--report-json",
            files.Json(),
            ovs_convert::demo::kClient,
            ovs_convert::demo::kServer};
}

struct ConvertRun {
    double seconds = -1;  // -1 when the run failed
    long peak_kb = 0;
    int row_lines = 0;          // "... Zeilen" progress lines on stderr
    double shortest_gap = 1e9;  // seconds between two of them
};

// One conversion from a fresh start: no single project, the registry as the pair left it.
ConvertRun ConvertOnce(const std::string& convert, const PairFiles& files, bool keep_client) {
    ConvertRun run;
    std::error_code ec;
    sfs::remove_all(files.Single(), ec);
    sfs::remove(files.Json(), ec);
    sfs::copy_file(files.FreshRegistry(), files.Registry(), sfs::copy_options::overwrite_existing, ec);
    if (ec) return run;
    const std::vector<std::string> args = ConvertArgs(convert, files, keep_client);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return run;
    std::fflush(stdout);
    const auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    // The child's stderr, line by line as it comes, for the row-count lines and their spacing.
    std::string line, last_failure;
    Clock::time_point last_row{};
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        const auto now = Clock::now();
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            if (line.find(" Zeilen") != std::string::npos) {
                if (run.row_lines > 0)
                    run.shortest_gap =
                        std::min(run.shortest_gap, std::chrono::duration<double>(now - last_row).count());
                last_row = now;
                ++run.row_lines;
            }
            if (line.find("Fehler") != std::string::npos || line.find("---") == 0) last_failure = line;
            line.clear();
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peak_kb = usage.ru_maxrss;
    // 0 converted cleanly, 3 with warnings listed in the report: both are a whole run.
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)) {
        run.seconds = seconds;
    } else {
        std::printf("    ovs-convert failed (status %d): %s\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    last_failure.c_str());
    }
    return run;
}

// What a run left, kept for comparing two builds: the single database, the report and the JSON.
void KeepOutputs(const PairFiles& files, int32_t texts, bool keep_client) {
    const char* keep = std::getenv("BENCH_CONVERT_KEEP");
    if (keep == nullptr) return;
    const std::string to = std::string(keep) + "/" + std::to_string(texts);
    const std::string suffix = keep_client ? "-client" : "-server";
    std::error_code ec;
    sfs::create_directories(to, ec);
    const auto over = sfs::copy_options::overwrite_existing;
    sfs::copy_file(files.Single() + "/" + ovs_convert::demo::kSingle + ".ovs",
                   to + "/Single" + suffix + ".ovs", over, ec);
    sfs::copy_file(files.Single() + "/Konvertierungsbericht.txt", to + "/Report" + suffix + ".txt", over, ec);
    sfs::copy_file(files.Json(), to + "/Report" + suffix + ".json", over, ec);
}

struct SizeResult {
    int32_t texts = 0;
    double floor = 0;
    double convert[2] = {0, 0};  // server data kept, client data kept
};

bool RunSize(const std::string& convert, int32_t texts, int runs, SizeResult* result) {
    const char* base = std::getenv("BENCH_CONVERT_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/bench_convert_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) return false;
    PairFiles files{made};
    bool ok = MakePair(files, texts);
    if (!ok) std::printf("%8d texts: the pair could not be generated\n", texts);
    if (ok) {
        std::map<std::string, std::vector<std::string>> tables{
            {files.Server(), bench::UserTables(files.Server())},
            {files.Client(), bench::UserTables(files.Client())}};
        const double server_mb = static_cast<double>(sfs::file_size(files.Server())) / 1048576.0;
        const double client_mb = static_cast<double>(sfs::file_size(files.Client())) / 1048576.0;
        const double inputs_kb = (server_mb + client_mb) * 1024.0;
        std::vector<double> floors, times[2];
        long peak[2] = {0, 0};
        int row_lines[2] = {0, 0};
        double gap[2] = {1e9, 1e9};
        double report_mb[2] = {0, 0}, json_mb[2] = {0, 0};
        for (int r = 0; r < runs && ok; ++r) {
            floors.push_back(bench::FloorOnce(files.Server(), files.dir + "/Floor.ovs", tables));
            ok = floors.back() >= 0;
            for (int keep = 1; keep >= 0 && ok; --keep) {
                const ConvertRun run = ConvertOnce(convert, files, keep == 1);
                times[keep].push_back(run.seconds);
                peak[keep] = std::max(peak[keep], run.peak_kb);
                row_lines[keep] = std::max(row_lines[keep], run.row_lines);
                gap[keep] = std::min(gap[keep], run.shortest_gap);
                ok = run.seconds >= 0;
                if (!ok) break;
                std::error_code ec;
                report_mb[keep] =
                    static_cast<double>(sfs::file_size(files.Single() + "/Konvertierungsbericht.txt", ec)) /
                    1048576.0;
                json_mb[keep] = static_cast<double>(sfs::file_size(files.Json(), ec)) / 1048576.0;
                if (r + 1 == runs) KeepOutputs(files, texts, keep == 1);
            }
        }
        if (ok) {
            result->texts = texts;
            result->floor = bench::Median(floors);
            std::printf(
                "%8d texts, inputs %.1f MB (server %.1f, client %.1f): floor %.3f s (cp + mdb-export of "
                "%zu + %zu tables)\n",
                texts, inputs_kb / 1024.0, server_mb, client_mb, result->floor, tables[files.Server()].size(),
                tables[files.Client()].size());
            for (int keep = 1; keep >= 0; --keep) {
                result->convert[keep] = bench::Median(times[keep]);
                std::printf(
                    "    %-18s %8.3f s  ratio %5.2fx floor  peak %7.1f MB (%4.2fx the inputs)  report %.1f "
                    "MB, "
                    "json %.1f MB; %d row lines",
                    keep ? "client data kept:" : "server data kept:", result->convert[keep],
                    result->convert[keep] / result->floor, peak[keep] / 1024.0, peak[keep] / inputs_kb,
                    report_mb[keep], json_mb[keep], row_lines[keep]);
                if (row_lines[keep] > 1) std::printf(", shortest gap %.2f s", gap[keep]);
                std::printf("\n");
            }
        } else {
            std::printf("%8d texts: a run failed (pair kept in %s)\n", texts, files.dir.c_str());
        }
    }
    std::fflush(stdout);
    if (ok) sfs::remove_all(files.dir);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> sizes;
    int runs = 3;
    std::string convert = std::string(OVS_BINARY_DIR) + "/src/ovs-convert";
    if (argc == 4 && std::string(argv[1]) == "--pair") {
        std::error_code ec;
        if (!sfs::create_directory(argv[2], ec)) {
            std::fprintf(stderr, "%s: cannot make a new directory\n", argv[2]);
            return 2;
        }
        PairFiles files{sfs::absolute(argv[2]).string()};
        if (!MakePair(files, std::atoi(argv[3]))) return 1;
        for (const std::string& a : ConvertArgs(convert, files, true)) std::printf("'%s' ", a.c_str());
        std::printf("\n(before another run: remove %s, copy %s over %s)\n", files.Single().c_str(),
                    files.FreshRegistry().c_str(), files.Registry().c_str());
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--convert" && i + 1 < argc)
            convert = sfs::absolute(argv[++i]).string();
        else
            sizes.push_back(std::atoi(a.c_str()));
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000};
    std::printf("median of %d runs; conversion = %s --batch --yes --report-json in a process of its own\n",
                runs, convert.c_str());
    int status = 0;
    std::vector<SizeResult> results;
    for (int32_t texts : sizes) {
        SizeResult r;
        if (RunSize(convert, texts, runs, &r))
            results.push_back(r);
        else
            status = 1;
    }
    // Growth: each size against the one ten times smaller, when both ran.
    for (const SizeResult& big : results) {
        for (const SizeResult& small : results) {
            if (small.texts * 10 != big.texts) continue;
            std::printf("%d -> %d texts: time x%.1f (client data kept), x%.1f (server data kept)\n",
                        small.texts, big.texts, big.convert[1] / small.convert[1],
                        big.convert[0] / small.convert[0]);
        }
    }
    return status;
}
