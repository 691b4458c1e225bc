// tests/app/ovs_jet/run_in_process.h
// Runs the inspection tool's command line in the test's own process: the same words, exit status
// and output as the executable (which only prepares the process and calls the same function), at a
// fraction of a process start. Tests of what only the executable does (the wide command line on
// Windows) start it with ovs_jet_test::RunTool instead.
#pragma once

#include <sstream>
#include <string>

#include "app/ovs_jet/command_line.h"
#include "testlib/file_contents.h"
#include "testlib/ovs_jet_tool.h"
#include "testlib/temp_dir.h"

namespace ovs_jet_test {

// `args` split as ovs_jet_test::RunTool splits them; what the tool printed is also left in
// stdout.txt and stderr.txt, as there.
inline Outcome RunInProcess(const std::string& args, const testlib::TempDir& dir) {
    std::ostringstream out, err;
    const int status = ovs_jet::RunCommandLine(ShellWords(args), out, err);
    testlib::WriteText(dir.File("stdout.txt"), out.str());
    testlib::WriteText(dir.File("stderr.txt"), err.str());
    return Outcome{status, out.str(), err.str()};
}

}  // namespace ovs_jet_test
