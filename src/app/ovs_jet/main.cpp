// ovs-jet: inspection tool for Jet 4.0 database files. The commands are the library ovs_jet_tool
// (command_line.h); main prepares the process and hands the arguments over.
#include <iostream>
#include <string>
#include <vector>

#include "app/common/process_text.h"
#include "app/ovs_jet/command_line.h"

int main(int argc, char** argv) {
    // Exports are data: their bytes are the same on every platform.
    app::PrepareStandardStreams(/*binary_stdout=*/true);
    const std::vector<std::string> args = app::CommandLineArguments(argc, argv);
    return ovs_jet::RunCommandLine(args, std::cout, std::cerr);
}
