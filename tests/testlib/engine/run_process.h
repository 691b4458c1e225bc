// testlib/engine/run_process.h
// Runs a program the way a user's shell would, but without a shell: the arguments reach it as given
// (no quoting rules of sh or cmd.exe in between), its standard output and error are captured.
#pragma once

#include <string>
#include <vector>

namespace testlib {

struct ProcessResult {
    int exit_code = -1;  // -1 when it could not be started or was ended by a signal
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

// False where the test's own programs cannot start the host's scripts (Windows under Wine cannot run
// the shared tools, which are Linux scripts); such checks are then left to the build's test script.
bool CanRunHostScripts();

// A program built in this tree's src/ folder ("ovs-jet" -> <build>/src/ovs-jet, with ".exe" on Windows).
std::string BuiltProgram(const std::string& name);

}  // namespace testlib
