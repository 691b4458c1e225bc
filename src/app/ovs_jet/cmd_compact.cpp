// ovs-jet compact IN OUT: a new database OUT holding what IN's catalog names (every user table with
// its columns, indexes, rows and properties, the database's properties, the relationships) and
// nothing else: free and leaked pages, deleted rows and replaced long values stay behind, and each
// table's AutoNumber counter continues after its highest number. IN is only read; OUT must not exist
// and appears only when the whole copy succeeded. What could not be carried over is printed as
// "note: " lines.
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/tool_support.h"
#include "app/ovs_jet/write_support.h"
#include "jet/create/compact.h"

namespace ovs_jet {
namespace {

int RunCompact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("compact");
    if (args.size() != 2) return UsageError(self, "IN and OUT expected", err);
    for (const std::string& a : args) {
        if (a.rfind("--", 0) == 0) return UsageError(self, "unknown option " + a, err);
    }
    auto source = OpenDatabase(args[0], err);
    if (!source) return 1;
    std::vector<std::string> notes;
    int status = ChangeOnCopy(args[1], true, err, [&](jet::DatabaseFile& target) {
        return jet::create::CopyDatabase(*source, target, &notes);
    });
    for (const std::string& n : notes) out << "note: " << n << "\n";
    return status;
}

}  // namespace

Command CompactCommand() {
    return Command{"compact", "IN OUT",
                   "copy IN into a new database OUT with every table, index, property and relationship, "
                   "leaving free and leaked pages behind",
                   RunCompact, "compact Anlage.ovs Anlage_compact.ovs"};
}

}  // namespace ovs_jet
