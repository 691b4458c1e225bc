// ovs-jet compact IN OUT [--json]: a new database OUT holding what IN's catalog names (every user
// table with its columns, indexes and their foreign-key links, rows and properties, the database's
// properties, the relationships between those tables, linked tables and queries) and nothing else:
// free and leaked pages, deleted rows and replaced long values stay behind, and each table's
// AutoNumber counter continues after its highest number. IN is only read; OUT must not exist and appears only
// when the whole copy succeeded. What could not be carried over (forms, reports, macros, modules, pages, ...)
// is named on "note: " lines, or with --json in one object on stdout:
// {"notes": [...], "not_copied": [{"name": ..., "kind": ...}, ...]}.
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/json_text.h"
#include "app/ovs_jet/tool_support.h"
#include "app/ovs_jet/write_support.h"
#include "jet/create/compact.h"

namespace ovs_jet {
namespace {

int RunCompact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("compact");
    bool json = false;
    std::vector<std::string> paths;
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else if (a.rfind("--", 0) == 0) {
            return UsageError(self, "unknown option " + a, err);
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) return UsageError(self, "IN and OUT expected", err);
    auto source = OpenDatabase(paths[0], err);
    if (!source) return 1;
    std::vector<std::string> notes;
    int status = ChangeOnCopy(paths[1], true, err, [&](jet::DatabaseFile& target) {
        return jet::create::CopyDatabase(*source, target, &notes);
    });
    if (!json) {
        for (const std::string& n : notes) out << "note: " << n << "\n";
        return status;
    }
    std::string text = "{\"notes\": [";
    for (size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? "" : ", ") + JsonString(notes[i]);
    text += "], \"not_copied\": [";
    const std::vector<jet::create::DroppedObject> dropped = jet::create::ObjectsNotCopied(*source);
    for (size_t i = 0; i < dropped.size(); ++i) {
        text += (i == 0 ? "{\"name\": " : ", {\"name\": ") + JsonString(dropped[i].name) +
                ", \"kind\": " + JsonString(dropped[i].kind) + "}";
    }
    out << text << "]}\n";
    return status;
}

}  // namespace

Command CompactCommand() {
    return Command{"compact", "IN OUT [--json]",
                   "copy IN into a new database OUT with every table, index with its foreign-key link, "
                   "property, relationship between them, linked table and query, leaving free and leaked "
                   "pages behind; what is not copied (forms, reports, macros, modules, pages) is named on "
                   "note: lines (--json: in one object)",
                   RunCompact, "compact Anlage.ovs Anlage_compact.ovs"};
}

}  // namespace ovs_jet
