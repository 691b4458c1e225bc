#include "app/ovs_jet/command.h"

#include <algorithm>
#include <memory>
#include <ostream>

namespace ovs_jet {
namespace {

std::vector<std::unique_ptr<Command>>& Registry() {
    static std::vector<std::unique_ptr<Command>> registry;
    return registry;
}

}  // namespace

CommandRegistration::CommandRegistration(Command command) {
    Registry().push_back(std::make_unique<Command>(std::move(command)));
}

std::vector<const Command*> Commands() {
    std::vector<const Command*> all;
    for (const auto& c : Registry()) all.push_back(c.get());
    std::sort(all.begin(), all.end(), [](const Command* a, const Command* b) { return a->name < b->name; });
    return all;
}

const Command* FindCommand(const std::string& name) {
    for (const auto& c : Registry()) {
        if (c->name == name) return c.get();
    }
    return nullptr;
}

int UsageError(const Command& command, const std::string& message, std::ostream& err) {
    err << "ovs-jet " << command.name << ": " << message << "\n"
        << "usage: ovs-jet " << command.name << " " << command.usage << "\n";
    return 2;
}

}  // namespace ovs_jet
