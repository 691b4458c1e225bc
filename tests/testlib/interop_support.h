// testlib/interop_support.h
// Runs the independent readers over a file our engine wrote: mdb-reader (tools/interop/dump.js)
// and mdbtools (mdb-json through tools/interop/mdbtools_dump.py), each turned into the canonical
// dump, compared with our own export by tools/jetdump-compare. A reader that is not installed is
// reported, and the test that needs it skips.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "testlib/test_paths.h"

namespace interop {

struct Outcome {
    bool agreed = false;
    std::string report;  // the commands' output when they disagree or fail
};

// Runs a shell command (TZ=UTC); returns its exit status and puts stdout and stderr into *output.
inline int Run(const std::string& command, std::string* output);

namespace detail {

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string OvsJet() { return testlib::BinaryDir() + "/src/ovs-jet"; }
inline std::string Tools() { return testlib::SourceDir() + "/tools/interop"; }

inline Outcome Compare(const std::string& ours, const std::string& theirs, const std::string& extra) {
    Outcome o;
    std::string output;
    int rc = Run("python3 " + Quote(testlib::JetdumpCompare()) + " " + Quote(ours) + " " + Quote(theirs) +
                     " --no-schema " + extra,
                 &output);
    o.agreed = rc == 0;
    o.report = output;
    return o;
}

inline Outcome Export(const std::string& file, const std::string& json) {
    Outcome o;
    std::string output;
    int rc = Run(Quote(OvsJet()) + " export " + Quote(file) + " > " + Quote(json), &output);
    o.agreed = rc == 0;
    o.report = "ovs-jet export failed: " + output;
    return o;
}

}  // namespace detail
using namespace detail;

inline int Run(const std::string& command, std::string* output) {
    std::string full = "TZ=UTC " + command + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::array<char, 4096> buffer;
    output->clear();
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output->append(buffer.data(), n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string MissingMdbReader() {
    std::string out;
    if (Run("command -v node", &out) != 0) return "node is not installed";
    if (!std::filesystem::exists(Tools() + "/node_modules/mdb-reader")) {
        return "mdb-reader is not installed (tools/install-deps.sh)";
    }
    if (testlib::JetdumpCompare().empty()) return "tools/jetdump-compare not present";
    return "";
}

inline std::string MissingMdbtools() {
    std::string out;
    if (Run("command -v mdb-json", &out) != 0) return "mdbtools (mdb-json) is not installed";
    if (Run("command -v python3", &out) != 0) return "python3 is not installed";
    if (testlib::JetdumpCompare().empty()) return "tools/jetdump-compare not present";
    return "";
}

inline Outcome CompareWithMdbReader(const std::string& file, const std::string& work_dir) {
    const std::string ours = work_dir + "/ours.json", theirs = work_dir + "/mdb-reader.json";
    Outcome e = Export(file, ours);
    if (!e.agreed) return e;
    std::string output;
    if (Run("node " + Quote(Tools() + "/dump.js") + " " + Quote(file) + " > " + Quote(theirs), &output) !=
        0) {
        return Outcome{false, "mdb-reader could not read the file: " + output};
    }
    return Compare(ours, theirs, "");
}

inline Outcome CompareWithMdbtools(const std::string& file, const std::string& work_dir,
                                   const std::string& ignore) {
    const std::string ours = work_dir + "/ours.json", theirs = work_dir + "/mdbtools.json";
    Outcome e = Export(file, ours);
    if (!e.agreed) return e;
    std::string output;
    if (Run("python3 " + Quote(Tools() + "/mdbtools_dump.py") + " " + Quote(file) + " " + Quote(ours) +
                " > " + Quote(theirs),
            &output) != 0) {
        return Outcome{false, "mdbtools could not read the file: " + output};
    }
    std::string extra;
    std::istringstream items(ignore);
    for (std::string item; items >> item;) extra += " --ignore-column " + Quote(item);
    return Compare(ours, theirs, extra);
}

}  // namespace interop
