// ovs-jet schema FILE [TABLE]: columns, indexes and column properties of the user tables (or one).
#include <algorithm>
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/json_text.h"
#include "app/ovs_jet/tool_support.h"

namespace ovs_jet {
namespace {

std::string ColumnLine(const jet::schema::ColumnDef& c) {
    std::string s = "  " + c.name + "  " + TypeName(c.type);
    if (c.type == jet::ColumnType::kText || c.type == jet::ColumnType::kBinary)
        s += "(" + std::to_string(c.size()) + ")";
    if (c.type == jet::ColumnType::kNumeric) {
        s += "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    }
    if ((c.flags & 0x04) != 0) s += " AutoNumber";
    if (c.is_auto_guid()) s += " AutoNumber(GUID)";
    if (c.compressible()) s += " UnicodeCompression";
    const auto& p = c.properties;
    if (p.required) s += std::string(" Required=") + (*p.required ? "Yes" : "No");
    if (p.allow_zero_length) s += std::string(" AllowZeroLength=") + (*p.allow_zero_length ? "Yes" : "No");
    if (p.default_value) s += " DefaultValue=" + *p.default_value;
    return s;
}

void PrintTable(const jet::schema::TableDefinition& t, std::ostream& out) {
    out << "TABLE " << t.name << (t.system ? " (system)" : "") << "\n";
    for (const auto& c : t.columns) out << ColumnLine(c) << "\n";
    std::vector<const jet::schema::LogicalIndexDef*> indexes;
    for (const auto& l : t.logical_indexes) indexes.push_back(&l);
    std::sort(indexes.begin(), indexes.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const auto* l : indexes) {
        const auto& r = t.real_indexes[l->real_index];
        out << "  INDEX " << l->name << " (";
        for (size_t k = 0; k < r.columns.size(); ++k) {
            const auto* c = t.FindColumnById(r.columns[k].column_id);
            out << (k ? ", " : "") << (c ? c->name : "#" + std::to_string(r.columns[k].column_id))
                << (r.columns[k].ascending ? "" : " DESC");
        }
        out << ")";
        if (l->primary_key()) out << " PRIMARY KEY";
        if (r.unique()) out << " UNIQUE";
        if (r.ignore_nulls()) out << " IGNORE NULLS";
        if (r.required()) out << " REQUIRED";
        if (l->foreign_key()) out << " FOREIGN KEY";
        out << "\n";
    }
}

int RunSchema(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("schema");
    for (const std::string& a : args) {
        if (a.rfind("--", 0) == 0) return UsageError(self, "unknown option " + a, err);
    }
    if (args.empty()) return UsageError(self, "no FILE given", err);
    if (args.size() > 2) return UsageError(self, "too many arguments", err);
    auto db = OpenDatabase(args[0], err);
    if (!db) return 1;
    std::vector<std::string> names;
    if (args.size() == 2) {
        names.push_back(args[1]);
    } else {
        for (const jet::CatalogEntry* e : ListTables(*db, false)) names.push_back(e->name);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        auto t = db->Table(names[i]);
        if (!t.ok()) {
            if (t.status().number() == jet::ErrorNumber::kTableNotFound) {
                err << "ovs-jet schema: " << args[0] << ": no table named '" << names[i] << "'\n";
            } else {
                err << "ovs-jet schema: " << args[0] << ": table " << names[i] << ": "
                    << ErrorText(t.status()) << "\n";
            }
            return 1;
        }
        if (i) out << "\n";
        PrintTable(**t, out);
    }
    return 0;
}

}  // namespace

Command SchemaCommand() {
    return Command{
        "schema", "FILE [TABLE]",
        "show the columns (type, size, properties) and indexes of the user tables or of TABLE", RunSchema};
}

}  // namespace ovs_jet
