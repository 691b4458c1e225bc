// ovs-jet tables FILE [--system] [--names-only]: the user tables with their row counts, one per
// line; --names-only gives the plain list of names for scripts.
#include <algorithm>
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/tool_support.h"

namespace ovs_jet {
namespace {

// Collects all counts before printing anything, because the width of both columns is known only
// after the last table.
int RunTables(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("tables");
    bool with_system = false, names_only = false;
    std::string path;
    for (const std::string& a : args) {
        if (a == "--system") {
            with_system = true;
        } else if (a == "--names-only") {
            names_only = true;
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
    std::vector<const jet::CatalogEntry*> tables = ListTables(*db, with_system);
    // Leaves before any table is opened or counted, so the names come out even if a table cannot
    // be read.
    if (names_only) {
        for (const jet::CatalogEntry* e : tables) out << e->name << "\n";
        return 0;
    }
    // Counts are right-aligned after the longest name, so the column reads at a glance.
    int status = 0;
    std::vector<std::string> counts;
    size_t name_width = 0, count_width = 0;
    for (const jet::CatalogEntry* e : tables) {
        auto t = db->Table(e->name);
        // A table that did not open hands its status on as a failed count, so the one check below
        // covers both failures.
        auto count = t.ok() ? db->CountRows(**t) : jet::Result<size_t>(t.status());
        if (!count.ok()) {
            err << "ovs-jet tables: " << path << ": table " << e->name << ": " << ErrorText(count.status())
                << "\n";
            // The loop goes on, so one bad table does not hide the others; the exit status still
            // ends up as 1.
            status = 1;
        }
        // An entry is added even on failure, since the print loop pairs `counts` with `tables` by
        // position.
        counts.push_back(count.ok() ? std::to_string(*count) : "?");
        name_width = std::max(name_width, DisplayWidth(e->name));
        count_width = std::max(count_width, counts.back().size());
    }
    for (size_t k = 0; k < tables.size(); ++k) {
        // The widths are maxima over these same entries, so the unsigned subtractions cannot wrap.
        // With widths 9 and 3, a name 4 wide with count "7" gets 9 - 4 + 2 = 7 blanks, then 3 - 1
        // = 2 more.
        out << tables[k]->name << std::string(name_width - DisplayWidth(tables[k]->name) + 2, ' ')
            << std::string(count_width - counts[k].size(), ' ') << counts[k] << "\n";
    }
    return status;
}

}  // namespace

Command TablesCommand() {
    return Command{"tables", "FILE [--system] [--names-only]",
                   "list the user tables with their row counts (with --system also the system tables; "
                   "--names-only: names alone)",
                   RunTables, "tables Anlage_Single.ovs"};
}

}  // namespace ovs_jet
