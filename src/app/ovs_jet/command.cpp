/*
 * Builds the list of commands once and serves it in two ways: sorted by name, and as a lookup by
 * exact name that gives null for an unknown one.
 */
#include "app/ovs_jet/command.h"

#include <algorithm>
#include <ostream>

namespace ovs_jet {
namespace {

const std::vector<Command>& Registry() {
    // Built on the first call and kept until the program ends, so the pointers that Commands and
    // FindCommand hand out stay valid. A new command must be added here to be found.
    static const std::vector<Command> registry = {AddColumnCommand(), CheckCommand(),  CompactCommand(),
                                                  CreateCommand(),    DiffCommand(),   ExportCommand(),
                                                  ImportCommand(),    SchemaCommand(), TablesCommand()};
    return registry;
}

}  // namespace

std::vector<const Command*> Commands() {
    std::vector<const Command*> all;
    for (const Command& c : Registry()) all.push_back(&c);
    std::sort(all.begin(), all.end(), [](const Command* a, const Command* b) { return a->name < b->name; });
    return all;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Registry()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

int UsageError(const Command& command, const std::string& message, std::ostream& err) {
    err << "ovs-jet " << command.name << ": " << message << "\n"
        << "usage: ovs-jet " << command.name << " " << command.usage << "\n";
    return 2;
}

}  // namespace ovs_jet
