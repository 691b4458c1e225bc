// testlib/demo_shell.h
// Running ovs-convert and the independent readers from a test: shell quoting, whole-file reads, and
// a command run with its output in files.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testlib/file_contents.h"
#include "testlib/test_paths.h"

namespace demo_shell {

using testlib::ReadText;

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The built converter, quoted for the shell.
inline std::string Converter() { return Quote(testlib::BinaryDir() + "/src/ovs-convert"); }

// Runs `cmd` with no input, stdout to `out_file` and stderr to `err_file`; its exit status, -1 when
// it did not exit normally (a crash).
inline int Run(const std::string& cmd, const std::string& out_file, const std::string& err_file) {
    int raw = std::system((cmd + " </dev/null >" + Quote(out_file) + " 2>" + Quote(err_file)).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace demo_shell
