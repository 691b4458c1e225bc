// ovs-jet check FILE [--quiet]: one line per problem on stdout; exit status 1 when there is any.
// Notes (harmless findings) and the checks that could not be made follow, prefixed "note: " and
// "not checked: "; they leave the exit status 0. A
// sound file ends with one line saying what was checked, so a silent success cannot be mistaken for
// a tool that did nothing; --quiet leaves that line out for scripts that only read the exit status.
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/tool_support.h"

namespace ovs_jet {
namespace {

// What the check walked: every table of the catalog (system tables too), its live rows and its
// index trees.
std::string CheckedText(jet::DatabaseFile& db) {
    size_t tables = 0, rows = 0, indexes = 0;
    for (const jet::CatalogEntry* e : ListTables(db, true)) {
        auto t = db.Table(e->name);
        if (!t.ok()) continue;
        ++tables;
        indexes += (*t)->real_indexes.size();
        auto count = db.CountRows(**t);
        if (count.ok()) rows += *count;
    }
    return std::to_string(tables) + " tables, " + std::to_string(rows) + " rows, " + std::to_string(indexes) +
           " indexes checked";
}

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("check");
    bool quiet = false;
    std::string path;
    for (const std::string& a : args) {
        if (a == "--quiet" || a == "-q") {
            quiet = true;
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
    const jet::DatabaseFile::CheckReport report = db->CheckFile();
    const std::vector<std::string>& problems = report.problems;
    for (const std::string& p : problems) out << p << "\n";
    // Harmless findings and checks that could not be made do not fail the check, but are said.
    for (const std::string& n : report.notes) out << "note: " << n << "\n";
    for (const std::string& n : report.not_checked) out << "not checked: " << n << "\n";
    if (!problems.empty()) {
        err << "ovs-jet check: " << path << ": " << problems.size() << " problem(s)\n";
        return 1;
    }
    // The line must not claim more than was checked: what could not be checked is counted on it.
    if (!quiet) {
        out << "ovs-jet check: " << path << ": no problems (" << CheckedText(*db)
            << (report.not_checked.empty()
                    ? ""
                    : "; " + std::to_string(report.not_checked.size()) + " not checked")
            << ")\n";
    }
    return 0;
}

}  // namespace

Command CheckCommand() {
    return Command{
        "check", "FILE [--quiet]",
        "check the file's consistency (pages, usage maps, rows, indexes); one line per problem, exit 1 "
        "if any; a sound file ends with one line saying what was checked (none with --quiet)",
        RunCheck, "check Anlage_Single.ovs"};
}

}  // namespace ovs_jet
