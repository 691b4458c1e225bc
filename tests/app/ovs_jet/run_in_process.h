// tests/app/ovs_jet/run_in_process.h
// Runs the inspection tool's command line in the test's own process: the same words, exit status
// and output as the executable (which only prepares the process and calls the same function), at a
// fraction of a process start. Tests of what only the executable does (the wide command line on
// Windows) start it with testlib::RunTool instead.
#pragma once

#include <sstream>
#include <string>

#include "app/ovs_jet/command_line.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/ovs_jet_tool.h"
#include "testlib/engine/temp_dir.h"

namespace ovs_jet_test {

// `args` split as testlib::RunTool splits them; what the tool printed is also left in
// stdout.txt and stderr.txt, as there.
inline testlib::ToolOutcome RunInProcess(const std::string& args, const testlib::TempDir& dir) {
    std::ostringstream out, err;
    const int status = ovs_jet::RunCommandLine(testlib::ShellWords(args), out, err);
    testlib::WriteText(dir.File("stdout.txt"), out.str());
    testlib::WriteText(dir.File("stderr.txt"), err.str());
    return testlib::ToolOutcome{status, out.str(), err.str()};
}

}  // namespace ovs_jet_test
