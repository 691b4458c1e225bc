#include "app/ovs_jet/command_line.h"

#include <ostream>

#include "app/ovs_jet/command.h"

namespace ovs_jet {
namespace {

void PrintHelp(std::ostream& out) {
    out << "usage: ovs-jet COMMAND ARGS...   (ovs-jet --version prints the version)\n"
           "Inspects, creates and changes Jet 4.0 (Access 2000-2003) database files.\n\n"
           "commands:\n";
    for (const Command* c : Commands()) {
        out << "  " << c->name << " " << c->usage << "\n      " << c->summary << "\n";
        if (!c->example.empty()) out << "      e.g. ovs-jet " << c->example << "\n";
    }
    out << "\nexit status: 0 success, 1 failure or problems found, 2 bad usage\n";
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "ovs-jet: no command given (try ovs-jet --help)\n";
        return 2;
    }
    if (args[0] == "--version") {
        out << "ovs-jet " << OVS_VERSION << "\n";
        return 0;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(out);
        return 0;
    }
    const Command* command = FindCommand(args[0]);
    if (command == nullptr) {
        err << "ovs-jet: unknown command '" << args[0] << "' (try ovs-jet --help)\n";
        return 2;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const std::string& a : rest) {
        if (a == "--help" || a == "-h") {
            out << "usage: ovs-jet " << command->name << " " << command->usage << "\n"
                << command->summary << "\n";
            if (!command->example.empty()) out << "e.g. ovs-jet " << command->example << "\n";
            return 0;
        }
    }
    return command->run(rest, out, err);
}

}  // namespace ovs_jet
