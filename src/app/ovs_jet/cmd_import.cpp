// ovs-jet import FILE TABLE ROWS.json: adds rows given as a JSON array of objects (column name to
// value, in the dump's value forms); AutoNumbers are assigned. All rows or none: a failing row
// leaves the file as it was.
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/json_reader.h"
#include "app/ovs_jet/write_support.h"

namespace ovs_jet {
namespace {

int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("import");
    if (args.size() != 3) return UsageError(self, "FILE, TABLE and ROWS.json expected", err);
    JsonNode rows;
    std::string error;
    if (!ReadJsonFile(args[2], &rows, &error)) {
        err << "ovs-jet import: " << error << "\n";
        return 1;
    }
    if (rows.kind != JsonNode::Kind::kArray) {
        err << "ovs-jet import: " << args[2] << ": expected a JSON array of row objects\n";
        return 1;
    }
    size_t added = 0;
    int rc = ChangeOnCopy(args[0], false, err, [&](jet::DatabaseFile& db) -> jet::Status {
        JET_ASSIGN_OR_RETURN(const jet::schema::TableDefinition* table, db.Table(args[1]));
        for (const JsonNode& object : rows.items) {
            JET_ASSIGN_OR_RETURN(jet::Row row, RowFromObject(*table, object));
            jet::Result<jet::RowId> id = db.InsertRow(*table, row);
            if (!id.ok()) {
                return jet::Status::WithDescription(
                    id.status().number(), id.status().description(),
                    "row " + std::to_string(added + 1) +
                        (id.status().detail().empty() ? "" : ", " + id.status().detail()));
            }
            ++added;
        }
        return jet::Status::OK();
    });
    if (rc == 0) out << added << " row(s) added to " << args[1] << "\n";
    return rc;
}

}  // namespace

Command ImportCommand() {
    return Command{
        "import", "FILE TABLE ROWS.json",
        "add the rows of a JSON array of objects (column name to value) to TABLE; AutoNumbers assigned",
        RunImport, "import Anlage_Single.ovs TidxFonts fonts.json"};
}

}  // namespace ovs_jet
