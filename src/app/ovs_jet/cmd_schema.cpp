// ovs-jet schema FILE [TABLE]: columns, indexes and column properties of the user tables (or one).
#include <algorithm>
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/tool_support.h"

namespace ovs_jet {
namespace {

// Prints the columns in the order of the definition and the indexes by name, so the same schema
// gives the same text however its indexes are stored.
void PrintTable(const jet::schema::TableDefinition& t, std::ostream& out) {
    out << "TABLE " << t.name << (t.system ? " (system)" : "") << "\n";
    for (const auto& c : t.columns) out << "  " << c.name << "  " << ColumnText(c) << "\n";
    std::vector<const jet::schema::LogicalIndexDef*> indexes;
    for (const auto& l : t.logical_indexes) indexes.push_back(&l);
    std::sort(indexes.begin(), indexes.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const auto* l : indexes) {
        out << "  INDEX " << l->name << " " << IndexText(t, *l) << "\n";
    }
}

int RunSchema(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("schema");
    // Options are looked for before the arguments are counted, so a mistyped option is reported as
    // such and never opened as a file.
    for (const std::string& a : args) {
        if (a.rfind("--", 0) == 0) return UsageError(self, "unknown option " + a, err);
    }
    if (args.empty()) return UsageError(self, "no FILE given", err);
    if (args.size() > 2) return UsageError(self, "too many arguments", err);
    auto db = OpenDatabase(args[0], err);
    if (!db) return 1;
    std::vector<std::string> names;
    // A table given by name does not pass through ListTables, so a system table can be shown too;
    // PrintTable marks it with "(system)".
    if (args.size() == 2) {
        names.push_back(args[1]);
    } else {
        for (const jet::CatalogEntry* e : ListTables(*db, false)) names.push_back(e->name);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        auto t = db->Table(names[i]);
        if (!t.ok()) {
            // A wrong name gets a plain message of its own; other failures also carry the error
            // text. Either way the command stops, with the tables before this one already printed.
            if (t.status().number() == jet::ErrorNumber::kTableNotFound) {
                err << "ovs-jet schema: " << args[0] << ": no table named '" << names[i] << "'\n";
            } else {
                err << "ovs-jet schema: " << args[0] << ": table " << names[i] << ": "
                    << ErrorText(t.status()) << "\n";
            }
            return 1;
        }
        // Puts an empty line between tables, with none before the first or after the last.
        if (i) out << "\n";
        PrintTable(**t, out);
    }
    return 0;
}

}  // namespace

Command SchemaCommand() {
    // The name has to match the one RunSchema looks up, since that result is used unchecked.
    return Command{"schema", "FILE [TABLE]",
                   "show the columns (type, size, properties) and indexes of the user tables or of TABLE",
                   RunSchema, "schema Anlage_Single.ovs TidxTexts"};
}

}  // namespace ovs_jet
