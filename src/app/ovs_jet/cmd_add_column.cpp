// ovs-jet add-column FILE TABLE NAME --type TYPE [--size N] [--allow-zero-length true|false]
//     [--required true|false] [--default TEXT]: appends a column to a table that may hold rows
// (the rows are not rewritten and read Null in it), with its properties.
#include <cstdlib>
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/write_support.h"

namespace ovs_jet {
namespace {

// Reads the column's description from the arguments, checks it, and only then hands the finished
// ColumnDef to AddColumn through ChangeOnCopy, so a usage error ends the command before any file
// work. A property stays unset unless its option was given; ParseBool writes its result only for
// the exact words true and false.
bool ParseBool(const std::string& s, std::optional<bool>* out) {
    if (s == "true")
        *out = true;
    else if (s == "false")
        *out = false;
    else
        return false;
    return true;
}

int RunAddColumn(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("add-column");
    std::vector<std::string> positional;
    std::string type = "text";
    long size = -1;
    jet::schema::ColumnProperties props;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            positional.push_back(a);
            continue;
        }
        // Every option here takes a value, so this is tested before the name: an unknown option in
        // last place is reported as lacking a value.
        if (i + 1 >= args.size()) return UsageError(self, a + " needs a value", err);
        const std::string& v = args[++i];
        if (a == "--type") {
            type = v;
        } else if (a == "--size") {
            char* end = nullptr;
            size = std::strtol(v.c_str(), &end, 10);
            // The number must fill the whole text, so "12x" is refused; an empty text reads as 0
            // and fails the lower bound.
            if (*end != 0 || size < 1) return UsageError(self, "--size takes a positive number", err);
        } else if (a == "--allow-zero-length") {
            if (!ParseBool(v, &props.allow_zero_length))
                return UsageError(self, a + " takes true or false", err);
        } else if (a == "--required") {
            if (!ParseBool(v, &props.required)) return UsageError(self, a + " takes true or false", err);
        } else if (a == "--default") {
            props.default_value = v;
        } else {
            return UsageError(self, "unknown option " + a, err);
        }
    }
    if (positional.size() != 3) return UsageError(self, "FILE, TABLE and NAME expected", err);
    jet::Result<jet::ColumnType> column_type = ColumnTypeFromName(type);
    if (!column_type.ok()) return UsageError(self, "unknown --type " + type, err);
    jet::schema::ColumnDef c;
    c.name = positional[2];
    c.type = *column_type;
    if (c.type == jet::ColumnType::kText) {
        // The size counts characters, the stored length is twice that: the default 255 gives 510.
        // The limit is tested before the cast, so the product fits 16 bits.
        if (size < 0) size = 255;
        if (size > 255) return UsageError(self, "a Text column holds at most 255 characters", err);
        c.length = static_cast<uint16_t>(2 * size);
    } else if (c.type == jet::ColumnType::kBinary) {
        // Binary stores the size undoubled and lowers a larger one to the limit where Text refuses
        // it: 300 gives 255.
        c.length = static_cast<uint16_t>(size < 0 ? 255 : std::min(size, 255L));
    }
    if (c.type == jet::ColumnType::kText || c.type == jet::ColumnType::kMemo) c.extended_flags = 0x01;
    c.properties = props;
    // The false says that the file already exists; create and compact pass true for a new one.
    int rc = ChangeOnCopy(positional[0], false, err,
                          [&](jet::DatabaseFile& db) { return db.AddColumn(positional[1], c); });
    if (rc == 0) out << "column " << c.name << " added to " << positional[1] << "\n";
    return rc;
}

}  // namespace

// The name must stay the one RunAddColumn passes to FindCommand, which supplies the command for
// its usage messages.
Command AddColumnCommand() {
    return Command{
        "add-column",
        "FILE TABLE NAME --type text --size 255 [--allow-zero-length true|false] [--required true|false] "
        "[--default TEXT]",
        "append a column to a table (rows are kept as they are and read Null in it)", RunAddColumn,
        "add-column Anlage_Single.ovs TidxTexts L1040 --type text --size 255"};
}

}  // namespace ovs_jet
