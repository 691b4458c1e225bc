// testlib/engine/interop_support.h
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

#include "testlib/engine/run_process.h"
#include "testlib/engine/test_paths.h"

namespace testlib {

struct ReaderOutcome {
    bool agreed = false;
    std::string report;  // the commands' output when they disagree or fail
};

// Runs a shell command (TZ=UTC); returns its exit status and puts stdout and stderr into *output.
inline int RunShell(const std::string& command, std::string* output);

// `s` quoted for the shell.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The scripts that run the independent readers.
inline std::string InteropToolsDir() { return SourceDir() + "/tools/interop"; }

inline ReaderOutcome CompareDumps(const std::string& ours, const std::string& theirs,
                                  const std::string& extra) {
    ReaderOutcome o;
    std::string output;
    int rc = RunShell("python3 " + ShellQuote(JetdumpCompare()) + " " + ShellQuote(ours) + " " +
                          ShellQuote(theirs) + " --no-schema " + extra,
                      &output);
    o.agreed = rc == 0;
    o.report = output;
    return o;
}

inline ReaderOutcome ExportDump(const std::string& file, const std::string& json) {
    ReaderOutcome o;
    std::string output;
    int rc = RunShell(
        ShellQuote(BuiltProgram("ovs-jet")) + " export " + ShellQuote(file) + " > " + ShellQuote(json),
        &output);
    o.agreed = rc == 0;
    o.report = "ovs-jet export failed: " + output;
    return o;
}

inline int RunShell(const std::string& command, std::string* output) {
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
    if (RunShell("command -v node", &out) != 0) return "node is not installed";
    if (!std::filesystem::exists(InteropToolsDir() + "/node_modules/mdb-reader")) {
        return "mdb-reader is not installed (tools/install-deps.sh)";
    }
    if (JetdumpCompare().empty()) return "tools/jetdump-compare not present";
    return "";
}

inline std::string MissingMdbtools() {
    std::string out;
    if (RunShell("command -v mdb-json", &out) != 0) return "mdbtools (mdb-json) is not installed";
    if (RunShell("command -v python3", &out) != 0) return "python3 is not installed";
    if (JetdumpCompare().empty()) return "tools/jetdump-compare not present";
    return "";
}

inline ReaderOutcome CompareWithMdbReader(const std::string& file, const std::string& work_dir) {
    const std::string ours = work_dir + "/ours.json", theirs = work_dir + "/mdb-reader.json";
    ReaderOutcome e = ExportDump(file, ours);
    if (!e.agreed) return e;
    std::string output;
    if (RunShell("node " + ShellQuote(InteropToolsDir() + "/dump.js") + " " + ShellQuote(file) + " > " +
                     ShellQuote(theirs),
                 &output) != 0) {
        return ReaderOutcome{false, "mdb-reader could not read the file: " + output};
    }
    return CompareDumps(ours, theirs, "");
}

inline ReaderOutcome CompareWithMdbtools(const std::string& file, const std::string& work_dir,
                                         const std::string& ignore) {
    const std::string ours = work_dir + "/ours.json", theirs = work_dir + "/mdbtools.json";
    ReaderOutcome e = ExportDump(file, ours);
    if (!e.agreed) return e;
    std::string output;
    if (RunShell("python3 " + ShellQuote(InteropToolsDir() + "/mdbtools_dump.py") + " " + ShellQuote(file) +
                     " " + ShellQuote(ours) + " > " + ShellQuote(theirs),
                 &output) != 0) {
        return ReaderOutcome{false, "mdbtools could not read the file: " + output};
    }
    std::string extra;
    std::istringstream items(ignore);
    for (std::string item; items >> item;) extra += " --ignore-column " + ShellQuote(item);
    return CompareDumps(ours, theirs, extra);
}

}  // namespace testlib
