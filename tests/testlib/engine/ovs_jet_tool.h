// testlib/engine/ovs_jet_tool.h
// Runs the inspection tool as a user does: a process, stdout and stderr apart.
#pragma once

#include <string>
#include <vector>

#include "testlib/engine/file_contents.h"
#include "testlib/engine/run_process.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace testlib {

struct ToolOutcome {
    int status = -1;
    std::string out, err;
};

// Words of `args` as a POSIX shell splits them, for the one quoting the tests use: blanks separate,
// '...' keeps blanks and backslashes as they are.
inline std::vector<std::string> ShellWords(const std::string& args) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (char c : args) {
        if (quoted) {
            if (c == '\'') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '\'') {
            quoted = in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

// `args` are split as a shell would (quote paths with Quoted), but no shell runs: the same words
// reach the tool on Linux and on Windows. What it printed is also left in stdout.txt and stderr.txt.
inline ToolOutcome RunTool(const std::string& args, const TempDir& dir) {
    ProcessResult r = RunProcess(BuiltProgram("ovs-jet"), ShellWords(args));
    WriteText(dir.File("stdout.txt"), r.out);
    WriteText(dir.File("stderr.txt"), r.err);
    return ToolOutcome{r.exit_code, r.out, r.err};
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace testlib
