// app/ovs_jet/command_line.h
// The tool's command line as a function: what main hands over after the program name, and the two
// streams it prints to. The executable only prepares the process (arguments as UTF-8, standard
// output kept binary) and calls it; tests and fuzz targets call it in process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ovs_jet {

// Runs `args` (the words after "ovs-jet") as the tool does: "--help", "--version", or a command
// and its arguments. Returns the exit status: 0 done, 1 failure or problems found, 2 bad usage
// (no command, an unknown one, or arguments the command refuses).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ovs_jet
