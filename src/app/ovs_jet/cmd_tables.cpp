// ovs-jet tables FILE: the names of the user tables, one per line.
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/tool_support.h"

namespace ovs_jet {
namespace {

int RunTables(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("tables");
    bool with_system = false;
    std::string path;
    for (const std::string& a : args) {
        if (a == "--system") {
            with_system = true;
        } else if (a.rfind("--", 0) == 0) {
            return UsageError(self, "unknown option " + a, err);
        } else if (path.empty()) {
            path = a;
        } else {
            return UsageError(self, "more than one FILE given", err);
        }
    }
    if (path.empty()) return UsageError(self, "no FILE given", err);
    auto db = OpenDatabase(path, err);
    if (!db) return 1;
    for (const jet::CatalogEntry* e : ListTables(*db, with_system)) out << e->name << "\n";
    return 0;
}

}  // namespace

Command TablesCommand() {
    return Command{
        "tables", "FILE [--system]", "list the user tables (with --system also the system tables)", RunTables};
}

}  // namespace ovs_jet
