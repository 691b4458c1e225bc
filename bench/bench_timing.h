// bench/bench_timing.h
// What the benchmarks that time whole commands share: one timed run of a shell command, and the
// best and median of repeated runs.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace bench {

// Wall seconds of one run of `command`. An exit status other than 0 and `also_fine` ends the
// benchmark: a figure for a command that failed would mean nothing.
inline double TimeCommand(const std::string& command, int also_fine = 0) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool fine = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == also_fine);
    if (!fine) {
        std::cerr << "failed: " << command << "\n";
        std::exit(1);
    }
    return seconds;
}

struct Stats {
    double best, median;
};

// REQUIRES: at least one time.
inline Stats Summarize(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

}  // namespace bench
