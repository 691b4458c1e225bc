// testlib/product/merge_fixtures.h
// Project databases for the merge tests, built in code through the engine's create: the eight tables
// the merge reads and writes, with the columns and indexes a real project database has, and rows
// given by the test. A fixture is a plain description (tables, columns, rows) that a test can change
// before writing it: drop a table, add a column, put in a Null.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jet/schema/table_definition.h"
#include "jet/value.h"
#include "testlib/engine/new_table.h"

namespace testlib {

// A table of a project database and its rows, which a test may change before writing it: put in a
// Null, add a column, drop an index. Its columns are as a project database has them: each says
// whether it is required (no, unless the table says so), and Text and Memo allow the empty text
// unless the table says otherwise.
struct FixtureTable {
    explicit FixtureTable(const NewTable& table);

    const std::string& name() const { return definition.name; }
    // Position of a column (exact name), -1 when there is none.
    int Column(const std::string& column) const;
    // Appends a row: the named columns get the values, all others Null.
    FixtureTable& Row(std::initializer_list<std::pair<std::string, jet::Value>> values);
    FixtureTable& Row(const std::vector<std::pair<std::string, jet::Value>>& values);
    // Appends a column (NewColumn, TextColumn); existing rows hold Null in it.
    FixtureTable& AddColumn(jet::schema::ColumnDef column);
    // Removes an index by name.
    void DropIndex(const std::string& name);

    jet::schema::TableDefinition definition;
    std::vector<std::vector<jet::Value>> rows;  // values in column order
};

// Whether the engine can create databases; false while its write side reports kNotSupported.
bool EngineCanWrite();

// A project database as the merge sees it. IDs are handed out by the fixture (1, 2, ...) per table,
// so a test knows them before writing.
class ProjectFixture {
 public:
    // The project's languages, in TcfgLanguages row order; each gives a language column in
    // TidxTexts, TidxTextFlags and TidxFontClasses.
    explicit ProjectFixture(const std::vector<int32_t>& lcids, const std::string& kb_layout = "de",
                            const std::string& font = "Arial");

    FixtureTable& Table(const std::string& name);
    const std::vector<FixtureTable>& Tables() const { return tables_; }
    void DropTable(const std::string& name);

    // A TcfgLanguages row (without its columns: for a fixture whose languages and columns disagree).
    void LanguageRow(jet::Value lcid, jet::Value kb_layout, jet::Value font);
    void Setting(const std::string& section, const std::string& entry, const std::string& value);
    void Formula(const std::string& name, jet::Value prog_id);
    // The two root groups: system texts (Type -100) and user texts (Type 0).
    int32_t SystemRoot(const std::string& name = "Systemtexte");
    int32_t UserRoot(const std::string& name = "Benutzertexte");
    int32_t Group(int32_t parent_id, const std::string& name, int16_t type = 0);
    // A text with its language values by LCID (missing ones Null).
    int32_t Text(int32_t parent_id, const std::string& name, jet::Value param_names, jet::Value description,
                 const std::map<int32_t, jet::Value>& languages);
    int32_t Font(const std::string& name, const std::string& face, int16_t size, bool bold);
    int32_t FontClass(const std::string& name, int32_t font_id,
                      const std::map<int32_t, jet::Value>& languages);
    int32_t TextFlag(jet::Value text_id, int32_t flags, const std::map<int32_t, jet::Value>& languages);

    bool Write(const std::string& host_path) const;

 private:
    int32_t NextId(const std::string& table);
    std::vector<FixtureTable> tables_;
    std::vector<int32_t> lcids_;
    std::map<std::string, int32_t> next_id_;
};

// A generated client/server pair of about `texts` texts in each database, for end-to-end tests and
// benchmarks. Both hold a system-text and a user-text tree several levels deep built alike, so that
// about half of the paths are shared (some differing only in case), group entries, groups only the
// client has, user groups of another type, and fonts (one per 50 texts), font classes (one per 50)
// and text flags (one per 10) that overlap by half. Languages: server 1031, 1033; client 1031, 1036.
struct GeneratedPair {
    ProjectFixture server;
    ProjectFixture client;
};
GeneratedPair GeneratePair(int32_t texts);

// "Z:\tmp\x\y" for the host path "/tmp/x/y": the Windows path the product is given, resolved back
// through the platform's default drive map.
std::string WindowsPath(const std::string& host_path);

// Every row of a table as the engine reads it back, by column name, ordered by ID.
using FixtureRow = std::map<std::string, jet::Value>;
std::vector<FixtureRow> ReadTable(const std::string& host_path, const std::string& table);
// The column names of a table in table order.
std::vector<std::string> ColumnNames(const std::string& host_path, const std::string& table);
// A column's definition as stored (type, size, properties); a column named "" when there is none.
jet::schema::ColumnDef ColumnDefinition(const std::string& host_path, const std::string& table,
                                        const std::string& column);
// The engine's consistency check of a whole file: one line per problem.
std::vector<std::string> CheckDatabase(const std::string& host_path);
// The file's bytes.
std::vector<uint8_t> FileBytes(const std::string& host_path);

}  // namespace testlib
