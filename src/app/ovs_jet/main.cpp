// ovs-jet: inspection tool for Jet 4.0 database files. The commands are registered by their own
// files (command.h); main only dispatches.
#include <iostream>
#include <string>
#include <vector>

#include "app/common/process_text.h"
#include "app/ovs_jet/command.h"

namespace {

// Writes to the stream it is given, so main can send requested help to standard output. The text
// closes with the exit statuses that main and the commands have to keep to.
void PrintHelp(std::ostream& out) {
    out << "usage: ovs-jet COMMAND ARGS...   (ovs-jet --version prints the version)\n"
           "Inspects, creates and changes Jet 4.0 (Access 2000-2003) database files.\n\n"
           "commands:\n";
    for (const ovs_jet::Command* c : ovs_jet::Commands()) {
        out << "  " << c->name << " " << c->usage << "\n      " << c->summary << "\n";
        // The example is optional; an empty one leaves out its whole line.
        if (!c->example.empty()) out << "      e.g. ovs-jet " << c->example << "\n";
    }
    out << "\nexit status: 0 success, 1 failure or problems found, 2 bad usage\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Exports are data: their bytes are the same on every platform.
    app::PrepareStandardStreams(/*binary_stdout=*/true);
    std::vector<std::string> args = app::CommandLineArguments(argc, argv);
    if (args.empty()) {
        std::cerr << "ovs-jet: no command given (try ovs-jet --help)\n";
        return 2;
    }
    if (args[0] == "--version") {
        std::cout << "ovs-jet " << OVS_VERSION << "\n";
        return 0;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        return 0;
    }
    // The options that stand alone were handled above, so the first argument has to be a command
    // name from here on.
    const ovs_jet::Command* command = ovs_jet::FindCommand(args[0]);
    if (command == nullptr) {
        std::cerr << "ovs-jet: unknown command '" << args[0] << "' (try ovs-jet --help)\n";
        return 2;
    }
    // The command sees just its own arguments, without its name in front.
    args.erase(args.begin());
    // A help word anywhere among the arguments wins over running the command, so a command that
    // changes files does nothing when help is asked for.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << "usage: ovs-jet " << command->name << " " << command->usage << "\n"
                      << command->summary << "\n";
            if (!command->example.empty()) std::cout << "e.g. ovs-jet " << command->example << "\n";
            return 0;
        }
    }
    return command->run(args, std::cout, std::cerr);
}
