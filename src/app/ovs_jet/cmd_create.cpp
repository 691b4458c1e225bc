// ovs-jet create FILE DUMP.json: a new database with the tables, columns, properties, indexes (with
// their foreign-key links where the dump has "references") and rows of a canonical dump (as `export`
// writes it); `export` of the result gives the dump back. A foreign-key index whose link the dump
// does not name is made plain, and a "note: " line says so. Rows keep the Nulls the dump has in a
// Required column (see RequiredSetAfterRows).
#include <ostream>
#include <string>
#include <vector>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/json_reader.h"
#include "app/ovs_jet/write_support.h"
#include "jet/rows/row_writer_rules.h"

namespace ovs_jet {
namespace {

// Jet appends a Required column to a table that holds rows without filling it in: those rows keep
// Null there, and only rows written after the property was set must give a value. A column the
// engine would refuse a Null for, and that holds one in the dump's rows, is therefore created
// without its Required property and made Required once its rows are in, the order that left the
// source so. Each such column is taken out of `def` and returned by name; a row of the wrong width is
// left for the row loop to report.
std::vector<std::string> RequiredSetAfterRows(jet::schema::TableDefinition& def, const JsonNode* rows) {
    std::vector<std::string> held;
    if (rows == nullptr) return held;
    for (size_t k = 0; k < def.columns.size(); ++k) {
        jet::schema::ColumnDef& column = def.columns[k];
        if (jet::rows::CheckColumnRules(column, jet::Value()).ok()) continue;
        for (const JsonNode& r : rows->items) {
            if (r.kind == JsonNode::Kind::kArray && r.items.size() == def.columns.size() &&
                r.items[k].kind == JsonNode::Kind::kNull) {
                held.push_back(column.name);
                column.properties.required.reset();
                break;
            }
        }
    }
    return held;
}

jet::Status CreateFromDump(jet::DatabaseFile& db, const JsonNode& dump, std::vector<std::string>* unlinked) {
    const JsonNode* tables = dump.Find("tables");
    if (tables == nullptr || tables->kind != JsonNode::Kind::kArray) {
        return jet::Status::WithDescription(jet::ErrorNumber::kInvalidOperation,
                                            "The dump has no tables array.");
    }
    for (const JsonNode& t : tables->items) {
        if (const JsonNode* system = t.Find("system");
            system && system->kind == JsonNode::Kind::kBool && system->boolean) {
            continue;  // a new database has its own system tables
        }
        JET_ASSIGN_OR_RETURN(jet::schema::TableDefinition def, TableFromDump(t));
        const JsonNode* rows = t.Find("rows");
        const std::vector<std::string> required_later = RequiredSetAfterRows(def, rows);
        JET_RETURN_IF_ERROR(db.CreateTable(def));
        JET_ASSIGN_OR_RETURN(const jet::schema::TableDefinition* table, db.Table(def.name));
        if (rows == nullptr) continue;
        for (const JsonNode& r : rows->items) {
            if (r.kind != JsonNode::Kind::kArray || r.items.size() != table->columns.size()) {
                return jet::Status::WithDescription(jet::ErrorNumber::kInvalidOperation,
                                                    "A row must list one value per column.",
                                                    "table " + def.name);
            }
            jet::Row row(table->columns.size());
            for (size_t k = 0; k < row.size(); ++k) {
                JET_ASSIGN_OR_RETURN(row[k], ValueFromJson(table->columns[k], r.items[k]));
            }
            JET_RETURN_IF_ERROR(db.InsertRow(*table, row).status());
        }
        jet::schema::ColumnProperties required;
        required.required = true;
        for (const std::string& column : required_later)
            JET_RETURN_IF_ERROR(db.SetColumnProperties(def.name, column, required));
    }
    // Foreign-key links once every table they may name exists.
    for (const JsonNode& t : tables->items) {
        if (const JsonNode* system = t.Find("system");
            system && system->kind == JsonNode::Kind::kBool && system->boolean) {
            continue;
        }
        const JsonNode* name = t.Find("name");
        JET_ASSIGN_OR_RETURN(const jet::schema::TableDefinition* table, db.Table(name->text));
        JET_ASSIGN_OR_RETURN(std::vector<jet::schema::LogicalIndexDef> links,
                             LinksFromDump(db, *table, t, unlinked));
        if (!links.empty()) JET_RETURN_IF_ERROR(db.SetIndexLinks(table->name, links));
    }
    return jet::Status::OK();
}

int RunCreate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("create");
    if (args.size() != 2) return UsageError(self, "FILE and DUMP.json expected", err);
    JsonNode dump;
    std::string error;
    if (!ReadJsonFile(args[1], &dump, &error)) {
        err << "ovs-jet create: " << error << "\n";
        return 1;
    }
    std::vector<std::string> unlinked;
    int status = ChangeOnCopy(args[0], true, err, [&](jet::DatabaseFile& db) {
        // One transaction: the new file's pages are written once, at the end, not once per row.
        JET_RETURN_IF_ERROR(db.BeginTransaction());
        jet::Status created = CreateFromDump(db, dump, &unlinked);
        if (!created.ok()) return created;
        return db.CommitTransaction();
    });
    for (const std::string& index : unlinked) {
        out << "note: index " << index
            << ": the dump names no table it refers to; it is created as a plain index\n";
    }
    return status;
}

}  // namespace

Command CreateCommand() {
    return Command{
        "create", "FILE DUMP.json",
        "make a new database with the tables, columns, properties, indexes and rows of a canonical dump",
        RunCreate, "create Copy.ovs dump.json"};
}

}  // namespace ovs_jet
