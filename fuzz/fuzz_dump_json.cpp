// libFuzzer target over the JSON the write commands read. Each input is one JSON text, given to
//   ovs-jet create NEW DUMP.json          (the input as a dump)
//   ovs-jet import BASE TidxAll ROWS.json  (the input as rows, into a copy of a fixed database)
// in a folder of the process's own under /dev/shm (or TMPDIR). A text the parser refuses must name
// a byte offset inside it; a failed command must leave no file behind (create) or the database byte
// for byte as it was (import), and nothing else in the folder; a command that succeeds must leave a
// database that opens, passes the consistency check and holds the rows given (those of the dump's
// first table; the base row and those imported). A crash or a sanitizer report is a fault.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/json_reader.h"
#include "fuzz_support.h"
#include "jet/engine/database_file.h"
#include "jet/file_system.h"

namespace {

// The database the rows go into: a table with a column of every type a dump names, an AutoNumber
// key, a unique text index and a required column.
const char* kBase = R"({"file": "base.ovs", "format": "V2000", "tables": [
 {"name": "TidxAll", "system": false, "rowCount": 1,
  "columns": [
   {"name": "ID", "type": "LONG", "autoNumber": true, "properties": {}},
   {"name": "Name", "type": "TEXT", "length": 40,
    "properties": {"AllowZeroLength": false, "Required": true, "DefaultValue": "\"x\""}},
   {"name": "Flag", "type": "BOOLEAN", "properties": {}},
   {"name": "Small", "type": "BYTE", "properties": {}},
   {"name": "Count", "type": "INTEGER", "properties": {}},
   {"name": "Price", "type": "MONEY", "properties": {}},
   {"name": "Ratio", "type": "SINGLE", "properties": {}},
   {"name": "Size", "type": "DOUBLE", "properties": {"DefaultValue": "10"}},
   {"name": "Changed", "type": "SHORT_DATE_TIME", "properties": {}},
   {"name": "Raw", "type": "BINARY", "length": 16, "properties": {}},
   {"name": "Note", "type": "MEMO", "properties": {"AllowZeroLength": true}},
   {"name": "Blob", "type": "OLE", "properties": {}},
   {"name": "Key", "type": "GUID", "properties": {}},
   {"name": "Amount", "type": "NUMERIC", "precision": 18, "scale": 4, "properties": {}}],
  "indexes": [
   {"name": "PrimaryKey", "columns": [{"name": "ID", "ascending": true}], "primaryKey": true,
    "unique": true},
   {"name": "Name", "columns": [{"name": "Name", "ascending": false}], "unique": true}],
  "rows": [[1, "first", true, 7, -3, "1.2500", 0.5, 10.25, "2024-05-17T08:30:00", "0102", "memo",
            "ff00", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "12.3400"]]}]})";

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

int Run(const char* command, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    return ovs_jet::FindCommand(command)->run(args, out, err);
}

// The database opens, passes the check and holds `rows` rows in `table` (when one is named).
void RequireSound(const std::string& path, const std::string& table = {}, size_t rows = 0) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    Require(db.ok());
    Require((*db)->Check().empty());
    if (table.empty()) return;
    auto def = (*db)->Table(table);
    Require(def.ok());
    auto count = (*db)->CountRows(**def);
    Require(count.ok() && *count == rows);
}

// The row count of a dump's first table that a new database makes (not a system table), or none.
std::pair<std::string, size_t> FirstTable(const ovs_jet::JsonNode& dump) {
    const ovs_jet::JsonNode* tables = dump.Find("tables");
    if (tables == nullptr || tables->items.empty()) return {};
    const ovs_jet::JsonNode& t = tables->items.front();
    const ovs_jet::JsonNode* name = t.Find("name");
    const ovs_jet::JsonNode* system = t.Find("system");
    const ovs_jet::JsonNode* rows = t.Find("rows");
    if (name == nullptr || name->kind != ovs_jet::JsonNode::Kind::kString) return {};
    if (system != nullptr && system->kind == ovs_jet::JsonNode::Kind::kBool && system->boolean) return {};
    return {name->text, rows == nullptr ? 0 : rows->items.size()};
}

struct Sandbox {
    std::string folder, json, created, base, work;
    std::string base_bytes;

    Sandbox() {
        folder = fuzz::ScratchFolder("fuzz-json");
        json = folder + "/input.json";
        created = folder + "/new.ovs";
        base = folder + "/base.ovs";
        work = folder + "/work.ovs";
        fuzz::WriteBytes(json, kBase);
        Require(Run("create", {base, json}) == 0);
        base_bytes = fuzz::ReadBytes(base);
        std::filesystem::remove(json);
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sandbox box;
    const std::string text(reinterpret_cast<const char*>(data), size);

    ovs_jet::JsonNode node;
    std::string error;
    const bool parsed = ovs_jet::ParseJson(text, &node, &error);
    if (!parsed) {
        const size_t at = error.rfind(" at byte ");
        Require(at != std::string::npos);
        Require(std::strtoull(error.c_str() + at + 9, nullptr, 10) <= size);
    }

    fuzz::WriteBytes(box.json, text);
    if (Run("create", {box.created, box.json}) == 0) {
        Require(parsed);
        const auto [table, rows] = FirstTable(node);
        RequireSound(box.created, table, rows);
        std::filesystem::remove(box.created);
    }
    Require(FolderNames(box.folder) == (std::vector<std::string>{"base.ovs", "input.json"}));

    fuzz::WriteBytes(box.work, box.base_bytes);
    if (Run("import", {box.work, "TidxAll", box.json}) == 0)
        RequireSound(box.work, "TidxAll", 1 + node.items.size());
    else
        Require(fuzz::ReadBytes(box.work) == box.base_bytes);
    std::filesystem::remove(box.work);
    Require(FolderNames(box.folder) == (std::vector<std::string>{"base.ovs", "input.json"}));
    return 0;
}
