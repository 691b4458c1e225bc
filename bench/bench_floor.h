// bench/bench_floor.h
// The floor the conversion benchmarks hold a run against: a copy of the server file plus one full read
// of every user table of both files by mdb-export, the fastest reader on the machine, one process per
// table as it runs; and the small helpers those benchmarks share (POSIX only, as they are).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "jet/engine/database_file.h"

extern char** environ;

namespace bench {

// The middle value, 0 for none.
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs a program without a shell, its output to /dev/null; false when it did not exit with 0.
inline bool RunQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The user tables of a file, as the floor reads them.
inline std::vector<std::string> UserTables(const std::string& path) {
    std::vector<std::string> names;
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    if (!db.ok()) return names;
    for (const jet::CatalogEntry& e : (*db)->Catalog())
        if (e.type == 1 && !e.system) names.push_back(e.name);
    return names;
}

// Seconds for the floor: `server` copied to `copy` (removed again), then every table of `tables`
// (file path -> its user tables) exported. -1 on failure.
inline double FloorOnce(const std::string& server, const std::string& copy,
                        const std::map<std::string, std::vector<std::string>>& tables) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunQuiet({"cp", server, copy})) return -1;
    for (const auto& [file, names] : tables)
        for (const std::string& table : names)
            if (!RunQuiet({"mdb-export", file, table})) return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(copy);
    return seconds;
}

}  // namespace bench
