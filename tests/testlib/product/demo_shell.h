// testlib/product/demo_shell.h
// Running ovs-convert and the independent readers from a test: shell quoting, whole-file reads, and
// a command run with its output in files.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testlib/engine/file_contents.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/test_paths.h"

namespace testlib {

// The built converter, quoted for the shell.
inline std::string Converter() { return ShellQuote(BinaryDir() + "/src/ovs-convert"); }

// Runs `cmd` with no input, stdout to `out_file` and stderr to `err_file`; its exit status, -1 when
// it did not exit normally (a crash).
inline int RunToFiles(const std::string& cmd, const std::string& out_file, const std::string& err_file) {
    int raw =
        std::system((cmd + " </dev/null >" + ShellQuote(out_file) + " 2>" + ShellQuote(err_file)).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace testlib
