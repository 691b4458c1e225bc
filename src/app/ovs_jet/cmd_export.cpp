// ovs-jet export FILE [--table NAME]... [--system]: the canonical JSON dump on stdout;
// ovs-jet export FILE --csv --table NAME: one table as CSV (csv_text.h) on stdout.
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/csv_text.h"
#include "app/ovs_jet/json_text.h"
#include "app/ovs_jet/tool_support.h"
#include "jet/schema/names.h"

namespace ovs_jet {
namespace {

std::string OptionalBool(const std::optional<bool>& v) { return !v ? "null" : *v ? "true" : "false"; }

void WriteColumns(const jet::schema::TableDefinition& t, std::ostream& out) {
    out << "      \"columns\": [";
    for (size_t k = 0; k < t.columns.size(); ++k) {
        const jet::schema::ColumnDef& c = t.columns[k];
        out << (k == 0 ? "\n" : ",\n") << "        {\"name\": " << JsonString(c.name) << ", \"type\": \""
            << TypeName(c.type) << "\", \"typeCode\": " << static_cast<int>(c.type)
            << ", \"length\": " << c.size();
        if (c.type == jet::ColumnType::kNumeric) {
            out << ", \"precision\": " << static_cast<int>(c.precision)
                << ", \"scale\": " << static_cast<int>(c.scale);
        }
        if (c.type == jet::ColumnType::kText || c.type == jet::ColumnType::kMemo)
            out << ", \"unicodeCompression\": " << (c.compressible() ? "true" : "false");
        out << ", \"autoNumber\": " << ((c.flags & 0x44) != 0 ? "true" : "false") << ", \"properties\": {"
            << "\"AllowZeroLength\": " << OptionalBool(c.properties.allow_zero_length)
            << ", \"Required\": " << OptionalBool(c.properties.required) << ", \"DefaultValue\": "
            << (c.properties.default_value ? JsonString(*c.properties.default_value) : "null") << "}}";
    }
    out << "\n      ],\n";
}

// What a foreign-key index links to, by the names `create` links it by, and the link's bytes as the
// definition stores them: `"references": {"table": ..., "index": ..., "relatedTableType": n,
// "cascadeUpdates": n, "cascadeDeletes": n}`; "" when the link names no table.
std::string ReferencesText(jet::DatabaseFile& db, const jet::schema::LogicalIndexDef& l) {
    for (const jet::CatalogEntry& e : db.Catalog()) {
        if (e.type != 1 || e.tdef_page != l.related_table_page) continue;
        auto related = db.Table(e.name);
        if (!related.ok()) return "";
        for (const auto& r : (*related)->logical_indexes) {
            if (static_cast<int64_t>(r.number) != l.related_index) continue;
            return ", \"references\": {\"table\": " + JsonString(e.name) +
                   ", \"index\": " + JsonString(r.name) +
                   ", \"relatedTableType\": " + std::to_string(l.related_table_type) +
                   ", \"cascadeUpdates\": " + std::to_string(l.cascade_updates) +
                   ", \"cascadeDeletes\": " + std::to_string(l.cascade_deletes) + "}";
        }
    }
    return "";
}

void WriteIndexes(jet::DatabaseFile& db, const jet::schema::TableDefinition& t, std::ostream& out) {
    std::vector<const jet::schema::LogicalIndexDef*> indexes;
    for (const auto& l : t.logical_indexes) indexes.push_back(&l);
    std::sort(indexes.begin(), indexes.end(), [](auto* a, auto* b) { return a->name < b->name; });
    out << "      \"indexes\": [";
    bool first = true;
    for (const auto* l : indexes) {
        const jet::schema::RealIndexDef& r = t.real_indexes[l->real_index];
        bool backs_primary_key = false;
        for (const auto& other : t.logical_indexes) {
            if (other.real_index == l->real_index && other.primary_key()) backs_primary_key = true;
        }
        out << (first ? "\n" : ",\n") << "        {\"name\": " << JsonString(l->name) << ", \"columns\": [";
        first = false;
        for (size_t k = 0; k < r.columns.size(); ++k) {
            const jet::schema::ColumnDef* c = t.FindColumnById(r.columns[k].column_id);
            out << (k ? ", " : "")
                << "{\"name\": " << JsonString(c ? c->name : "#" + std::to_string(r.columns[k].column_id))
                << ", \"ascending\": " << (r.columns[k].ascending ? "true" : "false") << "}";
        }
        out << "], \"primaryKey\": " << (l->primary_key() ? "true" : "false")
            << ", \"unique\": " << (r.unique() || backs_primary_key ? "true" : "false")
            << ", \"ignoreNulls\": " << (r.ignore_nulls() ? "true" : "false")
            << ", \"required\": " << (r.required() || backs_primary_key ? "true" : "false")
            << ", \"foreignKey\": " << (l->foreign_key() ? "true" : "false")
            << (l->foreign_key() ? ReferencesText(db, *l) : "") << "}";
    }
    out << "\n      ],\n";
}

// Every row of the table through `append` into `buffer`, which goes to `out` whenever it has
// grown large; reports a failed read on `err` and returns false.
bool StreamRows(jet::DatabaseFile& db, const std::string& path, const jet::schema::TableDefinition& t,
                const std::function<void(const jet::Row&, std::string*)>& append, std::string& buffer,
                std::ostream& out, std::ostream& err) {
    jet::Status s = ExportRows(db, t, [&](const jet::Row& row) {
        append(row, &buffer);
        if (buffer.size() > (1 << 16)) {
            out << buffer;
            buffer.clear();
        }
    });
    out << buffer;
    buffer.clear();
    if (!s.ok()) {
        err << "ovs-jet export: " << path << ": table " << t.name << ": " << ErrorText(s) << "\n";
        return false;
    }
    return true;
}

// The header and the rows in the order the JSON dump has them (primary key, else scan order).
int WriteCsv(jet::DatabaseFile& db, const std::string& path, const jet::schema::TableDefinition& t,
             std::ostream& out, std::ostream& err) {
    std::vector<std::string> names;
    for (const auto& c : t.columns) names.push_back(c.name);
    std::string buffer;
    AppendCsvHeader(names, &buffer);
    if (!StreamRows(db, path, t, AppendCsvRow, buffer, out, err)) return 1;
    return out.good() ? 0 : 1;
}

int RunExport(const Command& self, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
    std::string path;
    std::vector<std::string> only;
    bool with_system = false, csv = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--table") {
            if (i + 1 == args.size()) return UsageError(self, "--table needs a table name", err);
            only.push_back(args[++i]);
        } else if (args[i] == "--system") {
            with_system = true;
        } else if (args[i] == "--csv") {
            csv = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return UsageError(self, "unknown option " + args[i], err);
        } else if (path.empty()) {
            path = args[i];
        } else {
            return UsageError(self, "more than one FILE given", err);
        }
    }
    if (path.empty()) return UsageError(self, "no FILE given", err);
    if (csv && only.size() != 1)
        return UsageError(self, "--csv writes one table: give exactly one --table", err);
    auto db = OpenDatabase(path, err);
    if (!db) return 1;

    std::vector<const jet::CatalogEntry*> tables = ListTables(*db, with_system || !only.empty());
    if (!only.empty()) {
        std::vector<const jet::CatalogEntry*> chosen;
        for (const std::string& name : only) {
            const jet::CatalogEntry* found = nullptr;
            for (const auto* e : tables) {
                if (jet::schema::NamesEqual(e->name, name)) found = e;
            }
            if (found == nullptr) {
                err << "ovs-jet export: " << path << ": no table named '" << name << "'\n";
                return 1;
            }
            chosen.push_back(found);
        }
        tables = chosen;
    }
    if (csv) {
        auto table = db->Table(tables[0]->name);
        if (!table.ok()) {
            err << "ovs-jet export: " << path << ": table " << tables[0]->name << ": "
                << ErrorText(table.status()) << "\n";
            return 1;
        }
        return WriteCsv(*db, path, **table, out, err);
    }

    // The name after the last separator: "/", or in a Windows path also a backslash.
    const size_t last_separator = path.find_last_of("/\\");
    std::string file_name = path.substr(last_separator == std::string::npos ? 0 : last_separator + 1);
    out << "{\n  \"file\": " << JsonString(file_name) << ",\n  \"format\": \"" << FormatName(*db)
        << "\",\n  \"tables\": [";
    for (size_t n = 0; n < tables.size(); ++n) {
        auto table = db->Table(tables[n]->name);
        if (!table.ok()) {
            err << "ovs-jet export: " << path << ": table " << tables[n]->name << ": "
                << ErrorText(table.status()) << "\n";
            return 1;
        }
        const jet::schema::TableDefinition& t = **table;
        auto count = db->CountRows(t);
        if (!count.ok()) {
            err << "ovs-jet export: " << path << ": table " << t.name << ": " << ErrorText(count.status())
                << "\n";
            return 1;
        }
        out << (n == 0 ? "\n" : ",\n") << "    {\n      \"name\": " << JsonString(t.name)
            << ",\n      \"system\": " << (tables[n]->system ? "true" : "false")
            << ",\n      \"rowCount\": " << *count << ",\n";
        WriteColumns(t, out);
        WriteIndexes(*db, t, out);
        out << "      \"rows\": [";
        std::string buffer;
        size_t written = 0;
        auto append = [&written](const jet::Row& row, std::string* text) {
            *text += written++ == 0 ? "\n        [" : ",\n        [";
            for (size_t k = 0; k < row.size(); ++k) {
                if (k) *text += ',';
                AppendJsonValue(row[k], text);
            }
            *text += ']';
        };
        if (!StreamRows(*db, path, t, append, buffer, out, err)) return 1;
        out << "\n      ]\n    }";
    }
    out << "\n  ]\n}\n";
    return out.good() ? 0 : 1;
}

Command MakeExport() {
    Command c;
    c.name = "export";
    c.usage = "FILE [--table NAME]... [--system] | FILE --csv --table NAME";
    c.summary =
        "write the tables' schema and rows as canonical JSON on stdout (user tables unless --system); "
        "with --csv one table as CSV (header line, text quoted, ISO dates, Null empty)";
    c.example = "export Anlage_Single.ovs --csv --table TidxTexts > texts.csv";
    c.run = [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
        return RunExport(*FindCommand("export"), args, out, err);
    };
    return c;
}

}  // namespace

Command ExportCommand() { return MakeExport(); }

}  // namespace ovs_jet
