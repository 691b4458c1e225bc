// testlib/product/merge_fixtures.cpp
#include "testlib/product/merge_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "jet/create/database_creator.h"
#include "jet/dao/error.h"
#include "jet/engine/database_file.h"
#include "jet/file_system.h"
#include "testlib/engine/database_builder.h"
#include "testlib/engine/temp_dir.h"

namespace testlib {

namespace {

using jet::ColumnType;
using jet::Value;

// A column as a project database has it: required only when it says so, Text and Memo allowing
// the empty text unless it says otherwise.
void AsInAProject(jet::schema::ColumnDef& column) {
    jet::schema::ColumnProperties& p = column.properties;
    // An unset property is told apart here from one set to false, so a table that asks for a
    // required column keeps it, and the others say explicitly that they are not.
    if (!p.required) p.required = false;
    if ((column.type == ColumnType::kText || column.type == ColumnType::kMemo) && !p.allow_zero_length)
        p.allow_zero_length = true;
}

// A language column as a project keeps it: texts may be empty; font classes and text flags always
// carry a value.
jet::schema::ColumnDef LanguageColumn(int32_t lcid, bool text_table) {
    // Used only for TidxFontClasses and TidxTextFlags. A TidxTexts column starts with empty
    // properties and gets its settings from AsInAProject when AddColumn takes it in.
    jet::schema::ColumnProperties always{false, true, "0"};
    // LCID 1031 gives the column "L1031". AddLanguages builds the same name from the LCID, so the
    // two must stay alike.
    return NewColumn("L" + std::to_string(lcid), ColumnType::kText, 510, 0,
                     text_table ? jet::schema::ColumnProperties{} : always);
}

}  // namespace

// The definition is copied first and then completed in place, so the columns that come with the
// NewTable follow the same rules as those added later by AddColumn.
FixtureTable::FixtureTable(const NewTable& table) : definition(table.def()) {
    for (jet::schema::ColumnDef& column : definition.columns) AsInAProject(column);
}

int FixtureTable::Column(const std::string& column) const {
    for (size_t i = 0; i < definition.columns.size(); ++i) {
        if (definition.columns[i].name == column) return static_cast<int>(i);
    }
    return -1;
}

FixtureTable& FixtureTable::Row(std::initializer_list<std::pair<std::string, Value>> values) {
    return Row(std::vector<std::pair<std::string, Value>>(values));
}

FixtureTable& FixtureTable::Row(const std::vector<std::pair<std::string, Value>>& values) {
    // Every cell starts as Null and the row is as wide as the definition, so columns the caller
    // does not name stay Null. A column named twice keeps its last value.
    std::vector<Value> row(definition.columns.size());
    for (const auto& [column, value] : values) {
        int at = Column(column);
        // A misspelt column fails the test but not the call: the row is still appended, without
        // that value, so the positions of later rows do not shift.
        if (at < 0) {
            ADD_FAILURE() << "fixture table " << definition.name << " has no column " << column;
            continue;
        }
        row[static_cast<size_t>(at)] = value;
    }
    rows.push_back(std::move(row));
    return *this;
}

FixtureTable& FixtureTable::AddColumn(jet::schema::ColumnDef column) {
    AsInAProject(column);
    // Taken before the push, so the id equals the new column's position. TidxTexts has five fixed
    // columns: its first language column gets id 5, the next one 6.
    column.column_id = static_cast<uint16_t>(definition.columns.size());
    definition.columns.push_back(std::move(column));
    // Rows are plain vectors in column order, so each existing one must grow along with the
    // definition; otherwise Column's positions would run past its end.
    for (auto& row : rows) row.emplace_back();
    return *this;
}

void FixtureTable::DropIndex(const std::string& name) {
    auto& logical = definition.logical_indexes;
    auto found = std::find_if(logical.begin(), logical.end(), [&](const auto& l) { return l.name == name; });
    if (found == logical.end()) {
        ADD_FAILURE() << "fixture table " << definition.name << " has no index " << name;
        return;
    }
    // Remembered before the erase, which invalidates `found`.
    const uint32_t real = found->real_index;
    logical.erase(found);
    // Several logical indexes may share one real index. It must stay as long as another of them
    // still points to it.
    if (std::any_of(logical.begin(), logical.end(), [&](const auto& l) { return l.real_index == real; }))
        return;
    definition.real_indexes.erase(definition.real_indexes.begin() + real);
    // Logical indexes refer to real ones by position, and the erase has moved the later ones down.
    // With real indexes 0, 1 and 2, dropping 1 makes a reference to 2 become 1, while a reference
    // to 0 stays.
    for (auto& l : logical) {
        if (l.real_index > real) --l.real_index;
    }
}

bool EngineCanWrite() {
    // The probe creates a database in a temporary directory once per process, and later calls
    // return the stored answer. Only kNotSupported counts as "cannot write"; with any other error
    // the answer is true, so such an error shows up in the tests instead of being taken for a
    // missing feature.
    static const bool can_write = [] {
        TempDir dir;
        auto created = jet::create::CreateDatabase(jet::DefaultFileSystem(), dir.File("probe.ovs"));
        return created.ok() || created.status().number() != jet::ErrorNumber::kNotSupported;
    }();
    return can_write;
}

ProjectFixture::ProjectFixture(const std::vector<int32_t>& lcids, const std::string& kb_layout,
                               const std::string& font)
    : lcids_(lcids) {
    FixtureTable languages(NewTable("TcfgLanguages")
                               .AutoId("ID")
                               .Long("LCID")
                               .Text("KBLayout", 50)
                               .Text("Font", 50)
                               .IndexOn("LCID", true));
    FixtureTable system(NewTable("TcfgSystem")
                            .AutoId("ID")
                            .Text("Section", 50)
                            .Text("Entry", 100)
                            .Text("Value", 255)
                            .IndexOn({"Section", "Entry"}));
    FixtureTable formulas(NewTable("TvbfFormulas").AutoId("ID").Text("Name", 64).Text("ProgID", 255));
    FixtureTable groups(NewTable("TidxGroups")
                            .AutoId("ID")
                            .Long("ParentID")
                            .Text("Name", 255)
                            .Integer("Type")
                            .Integer("Delete")
                            .Integer("Rename")
                            .Integer("Parameter")
                            .IndexOn("ParentID")
                            .IndexOn("Name"));
    FixtureTable texts(NewTable("TidxTexts")
                           .AutoId("ID")
                           .Long("ParentID")
                           .Text("Name", 255)
                           .Text("ParamNames", 255)
                           .Memo("Description")
                           .IndexOn("ParentID")
                           .IndexOn("Name"));
    FixtureTable fonts(NewTable("TidxFonts")
                           .AutoId("ID")
                           .Text("Name", 64)
                           .Text("FaceName", 64)
                           .Integer("Size")
                           .Integer("Bold")
                           .IndexOn("Name"));
    FixtureTable font_classes(
        NewTable("TidxFontClasses").AutoId("ID").Text("Name", 64).Long("FontID").IndexOn("Name"));
    FixtureTable text_flags(
        NewTable("TidxTextFlags").AutoId("ID").Long("TextID").Long("Flags").IndexOn("TextID"));
    // One pass gives each language its TcfgLanguages row and its column in three tables. For
    // {1031, 1033} the rows get IDs 1 and 2, and each of the three tables ends with L1031, L1033.
    for (int32_t lcid : lcids) {
        languages.Row({{"ID", Value::Long(NextId("TcfgLanguages"))},
                       {"LCID", Value::Long(lcid)},
                       {"KBLayout", Value::Text(kb_layout)},
                       {"Font", Value::Text(font)}});
        texts.AddColumn(LanguageColumn(lcid, true));
        font_classes.AddColumn(LanguageColumn(lcid, false));
        text_flags.AddColumn(LanguageColumn(lcid, false));
    }
    // The tables are copied here, so the language rows and columns must be in place before this
    // line; a later change to the locals would not reach the fixture. The order of the list is
    // also the order in which Write hands the tables over.
    tables_ = {languages, system, formulas, groups, texts, fonts, font_classes, text_flags};
}

// A table not seen before starts at 0 in the map, so its first ID is 1. Rows a test appends
// directly through Table do not advance the counter.
int32_t ProjectFixture::NextId(const std::string& table) { return ++next_id_[table]; }

// The reference points into the fixture itself, so changes made through it are written later. Do
// not keep it across DropTable, which moves the elements behind the removed one.
FixtureTable& ProjectFixture::Table(const std::string& name) {
    for (auto& table : tables_) {
        if (table.name() == name) return table;
    }
    // A reference has to be returned even for an unknown name, so the caller gets the first table
    // after the failure has been recorded.
    ADD_FAILURE() << "fixture has no table " << name;
    return tables_.front();
}

// Unlike Table, an unknown name is no failure here: nothing is removed. Methods that add rows to a
// dropped table fail the test afterwards, because they look it up through Table.
void ProjectFixture::DropTable(const std::string& name) {
    std::erase_if(tables_, [&](const FixtureTable& table) { return table.name() == name; });
}

// The values go in as given, which lets a test store a Null or an LCID that has no language
// column. Only the ID is supplied by the fixture.
void ProjectFixture::LanguageRow(Value lcid, Value kb_layout, Value font) {
    Table("TcfgLanguages")
        .Row({{"ID", Value::Long(NextId("TcfgLanguages"))},
              {"LCID", lcid},
              {"KBLayout", kb_layout},
              {"Font", font}});
}

// Always appends: setting the same section and entry twice leaves two rows, not one with the newer
// value.
void ProjectFixture::Setting(const std::string& section, const std::string& entry, const std::string& value) {
    Table("TcfgSystem")
        .Row({{"ID", Value::Long(NextId("TcfgSystem"))},
              {"Section", Value::Text(section)},
              {"Entry", Value::Text(entry)},
              {"Value", Value::Text(value)}});
}

void ProjectFixture::Formula(const std::string& name, Value prog_id) {
    Table("TvbfFormulas")
        .Row({{"ID", Value::Long(NextId("TvbfFormulas"))}, {"Name", Value::Text(name)}, {"ProgID", prog_id}});
}

// Both roots are ordinary groups with ParentID 0. No group has that ID, since NextId starts at 1,
// so 0 cannot be mistaken for a real parent.
int32_t ProjectFixture::SystemRoot(const std::string& name) { return Group(0, name, -100); }
int32_t ProjectFixture::UserRoot(const std::string& name) { return Group(0, name, 0); }

int32_t ProjectFixture::Group(int32_t parent_id, const std::string& name, int16_t type) {
    // The ID is drawn before the row is built because it is also the return value, which callers
    // pass on as the parent of further groups and texts. The parent given is not checked, so a
    // test can build an orphan.
    int32_t id = NextId("TidxGroups");
    Table("TidxGroups")
        .Row({{"ID", Value::Long(id)},
              {"ParentID", Value::Long(parent_id)},
              {"Name", Value::Text(name)},
              {"Type", Value::Integer(type)},
              {"Delete", Value::Integer(0)},
              {"Rename", Value::Integer(0)},
              {"Parameter", Value::Integer(0)}});
    return id;
}

namespace {
void AddLanguages(std::vector<std::pair<std::string, Value>>& row,
                  const std::map<int32_t, Value>& languages) {
    // An LCID without a column in the target table is reported by Row as an unknown column. A
    // language left out of the map and one mapped to Null give the same cell.
    for (const auto& [lcid, value] : languages) row.emplace_back("L" + std::to_string(lcid), value);
}
}  // namespace

int32_t ProjectFixture::Text(int32_t parent_id, const std::string& name, Value param_names, Value description,
                             const std::map<int32_t, Value>& languages) {
    int32_t id = NextId("TidxTexts");
    std::vector<std::pair<std::string, Value>> row{{"ID", Value::Long(id)},
                                                   {"ParentID", Value::Long(parent_id)},
                                                   {"Name", Value::Text(name)},
                                                   {"ParamNames", param_names},
                                                   {"Description", description}};
    AddLanguages(row, languages);
    Table("TidxTexts").Row(row);
    return id;
}

int32_t ProjectFixture::Font(const std::string& name, const std::string& face, int16_t size, bool bold) {
    int32_t id = NextId("TidxFonts");
    // Bold is a number in the table, -1 for true and 0 for false, so a test that reads it back
    // must not compare it with 1.
    Table("TidxFonts")
        .Row({{"ID", Value::Long(id)},
              {"Name", Value::Text(name)},
              {"FaceName", Value::Text(face)},
              {"Size", Value::Integer(size)},
              {"Bold", Value::Integer(bold ? -1 : 0)}});
    return id;
}

// The font is a plain number, so Null cannot be passed. GenerateFlat appends the row first and
// then blanks the cell.
int32_t ProjectFixture::FontClass(const std::string& name, int32_t font_id,
                                  const std::map<int32_t, Value>& languages) {
    int32_t id = NextId("TidxFontClasses");
    std::vector<std::pair<std::string, Value>> row{
        {"ID", Value::Long(id)}, {"Name", Value::Text(name)}, {"FontID", Value::Long(font_id)}};
    AddLanguages(row, languages);
    Table("TidxFontClasses").Row(row);
    return id;
}

int32_t ProjectFixture::TextFlag(Value text_id, int32_t flags, const std::map<int32_t, Value>& languages) {
    int32_t id = NextId("TidxTextFlags");
    std::vector<std::pair<std::string, Value>> row{
        {"ID", Value::Long(id)}, {"TextID", text_id}, {"Flags", Value::Long(flags)}};
    AddLanguages(row, languages);
    Table("TidxTextFlags").Row(row);
    return id;
}

bool ProjectFixture::Write(const std::string& host_path) const {
    // The fixture itself is not changed, so it can be written again, for example to a second path.
    DatabaseBuilder builder(host_path);
    // StoredRows gets the values by position only, so each row must match the column order of the
    // definition handed over beside it.
    for (const FixtureTable& table : tables_) builder.Table(table.definition).StoredRows(table.rows);
    try {
        builder.Build();
    } catch (const jet::dao::Error& e) {
        // Only engine errors become a test failure and false; other exceptions pass on to the
        // caller.
        ADD_FAILURE() << "write " << host_path << ": " << e.number() << " " << e.description();
        return false;
    }
    return true;
}

namespace {

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One text tree, generated alike in both databases: group i hangs below group (i - 1) / 3, so the
// tree is several levels deep; group names and texts are chosen per side.
void GenerateTree(ProjectFixture& side, bool client, bool system, int32_t texts) {
    // Each group is to hold six texts, with at least one group however small the number. For 70
    // texts the server gets 11 groups and the client 12; below 10 server groups the client has no
    // extra ones.
    const int32_t groups = std::max<int32_t>(1, texts / 6);
    const int32_t client_groups = groups + groups / 10;  // groups only the client has
    const int32_t all = client ? client_groups : groups;
    const std::string prefix = system ? "S" : "U";
    const int32_t root = system ? side.SystemRoot(client ? "System" : "Systemtexte")
                                : side.UserRoot(client ? "Benutzer" : "Benutzertexte");
    std::vector<int32_t> ids(static_cast<size_t>(all));
    for (int32_t i = 0; i < all; ++i) {
        // The parent's index is always smaller than i, so its ID is already stored. Groups 1 to 3
        // hang below group 0, and 4 to 6 below group 1.
        const int32_t parent = i == 0 ? root : ids[static_cast<size_t>((i - 1) / 3)];
        std::string name = prefix + "Gruppe" + std::to_string(i);
        if (client && i % 7 == 0) name = Upper(name);  // the same group, written otherwise
        // User groups of another type are ignored with all below them; system groups have types.
        const int16_t type =
            system ? static_cast<int16_t>(i % 3 + 1) : static_cast<int16_t>(i % 50 == 49 ? 5 : 0);
        // System types run through 1, 2, 3. A user group of type 5 first comes at i = 49, so a
        // small tree has none.
        ids[static_cast<size_t>(i)] = side.Group(parent, name, type);
        // Some server groups hold no texts: group entries that client texts fill.
        if (!client && i % 11 == 5) continue;
        // The server has texts 0 to 5 and the client 2 to 7, so of eight names four are on both
        // sides, two only on the server and two only in the client.
        const int32_t first = client ? 2 : 0;
        for (int32_t j = first; j < first + 6; ++j) {
            std::string text = "Text" + std::to_string(i) + "_" + std::to_string(j);
            if (client && j == 3) text = Upper(text);
            // The tag names side, group and text, such as "s 4/2", so a value found after a merge
            // shows which database it came from.
            const std::string tag = (client ? "c " : "s ") + std::to_string(i) + "/" + std::to_string(j);
            std::map<int32_t, Value> languages{{1031, Value::Text("de " + tag)}};
            if (client) {
                languages[1036] = j == 7 ? Value() : Value::Text("fr " + tag);
            } else {
                languages[1033] = Value::Text("en " + tag);
            }
            // ParamNames is Null for even j and Description for multiples of 3, so all four
            // combinations occur: j = 0 has neither, 1 both, 2 only the description and 3 only the
            // parameters.
            side.Text(ids[static_cast<size_t>(i)], text, j % 2 ? Value::Text("p " + tag) : Value(),
                      j % 3 ? Value::Text("Beschreibung " + tag) : Value(), languages);
        }
    }
}

void GenerateFlat(ProjectFixture& side, bool client, int32_t texts) {
    const int32_t fonts = std::max<int32_t>(2, texts / 50);
    // The client's range starts halfway through the server's. With 200 texts the server has fonts
    // 0 to 3 and the client 2 to 5, sharing 2 and 3; the minimum of two still leaves one shared.
    const int32_t first_font = client ? fonts / 2 : 0;
    for (int32_t k = first_font; k < first_font + fonts; ++k) {
        std::string name = "Font" + std::to_string(k);
        if (client && k % 5 == 0) name = Upper(name);
        // `client` counts as 1 in the arithmetic, so a shared font differs in face, size and
        // weight. Font 2 is size 10 and bold on the server, size 11 and not bold in the client.
        side.Font(name, (client ? "Face c" : "Face s") + std::to_string(k),
                  static_cast<int16_t>(8 + k % 10 + client), (k + client) % 2 == 0);
    }
    for (int32_t k = first_font; k < first_font + fonts; ++k) {
        std::string name = "Klasse" + std::to_string(k);
        // Another remainder than for the fonts, so the names differing in case fall on other
        // numbers.
        if (client && k % 5 == 1) name = Upper(name);
        const std::string tag = (client ? "c" : "s") + std::to_string(k);
        std::map<int32_t, Value> languages{{1031, Value::Text("de " + tag)}};
        languages[client ? 1036 : 1033] = Value::Text((client ? "fr " : "en ") + tag);
        if (client && k % 4 == 0) {
            // FontID Null: 0 when it overwrites an existing class, Null in a new one.
            side.FontClass(name, 0, languages);
            FixtureTable& table = side.Table("TidxFontClasses");
            // The class just appended is the last row, so its placeholder 0 is replaced by Null
            // before another row is added.
            table.rows.back()[static_cast<size_t>(table.Column("FontID"))] = Value();
        } else {
            // The remainder can be 0, which no font has as its ID, so classes without a font occur
            // too, such as the server's class 0.
            side.FontClass(name, k % 7, languages);
        }
    }
    const int32_t flags = std::max<int32_t>(2, texts / 10);
    const int32_t first_flag = client ? flags / 2 : 0;
    for (int32_t k = first_flag; k < first_flag + flags; ++k) {
        const std::string tag = (client ? "c" : "s") + std::to_string(k);
        std::map<int32_t, Value> languages{{1031, Value::Text("de " + tag)}};
        languages[client ? 1036 : 1033] = Value::Text((client ? "fr " : "en ") + tag);
        // The same k gives the same TextID and Flags on both sides, for example 30 and 10 for k =
        // 10; the language values tell the rows apart.
        side.TextFlag(Value::Long(k * 3), k % 16, languages);
        if (client && k % 6 == 0) {
            FixtureTable& table = side.Table("TidxTextFlags");
            table.rows.back()[static_cast<size_t>(table.Column("Flags"))] = Value();
        }
    }
}

}  // namespace

GeneratedPair GeneratePair(int32_t texts) {
    // These languages must match the LCIDs the generators write (1031 on both sides, 1033 on the
    // server, 1036 in the client), or Row reports unknown columns.
    GeneratedPair pair{ProjectFixture({1031, 1033}), ProjectFixture({1031, 1036}, "fr", "Tahoma")};
    for (bool client : {false, true}) {
        ProjectFixture& side = client ? pair.client : pair.server;
        side.Setting("Global", "ProjectName", client ? "Bedienung" : "Plant");
        side.Setting("Global", "ProjectType", client ? "Client" : "Server");
        side.Setting("FormulaComponents", "Plant.Regler", "1");
        side.Formula("Regler", Value::Text("Plant.Regler"));
        GenerateTree(side, client, true, texts * 7 / 10);
        // Subtracting the system share keeps the sum exact despite integer division: 15 texts
        // split into 10 and 5.
        GenerateTree(side, client, false, texts - texts * 7 / 10);
        GenerateFlat(side, client, texts);
    }
    return pair;
}

std::string WindowsPath(const std::string& host_path) {
    std::string path = "Z:";
    // Expects an absolute path. Its leading slash becomes the backslash after "Z:"; a relative
    // path would give a drive-relative one such as "Z:x\y".
    for (char c : host_path) path += c == '/' ? '\\' : c;
    return path;
}

namespace {
std::unique_ptr<jet::DatabaseFile> OpenForReading(const std::string& host_path) {
    auto opened = jet::DatabaseFile::Open(jet::DefaultFileSystem(), host_path, false);
    if (!opened.ok()) {
        // The failure is recorded here, so callers only need to test for nullptr and return their
        // empty result.
        ADD_FAILURE() << "open " << host_path << ": " << opened.status().ToString();
        return nullptr;
    }
    return std::move(opened).value();
}
}  // namespace

std::vector<FixtureRow> ReadTable(const std::string& host_path, const std::string& table) {
    std::vector<FixtureRow> rows;
    auto file = OpenForReading(host_path);
    if (!file) return rows;
    auto definition = file->Table(table);
    if (!definition.ok()) {
        ADD_FAILURE() << "table " << table << ": " << definition.status().ToString();
        return rows;
    }
    const jet::schema::TableDefinition& def = **definition;
    jet::Status status = file->ScanRows(def, [&](jet::RowId, const jet::Row& values) {
        FixtureRow row;
        // Stops at the shorter of the two lists. A column for which the row holds no value is then
        // absent from the map rather than Null.
        for (size_t i = 0; i < def.columns.size() && i < values.size(); ++i)
            row[def.columns[i].name] = values[i];
        rows.push_back(std::move(row));
        return true;
    });
    // A failed scan fails the test, yet the rows read up to then are still sorted and returned.
    if (!status.ok()) ADD_FAILURE() << "scan " << table << ": " << status.ToString();
    // By ID, so that a row moved by an update does not change its place in the list.
    std::stable_sort(rows.begin(), rows.end(), [](const FixtureRow& a, const FixtureRow& b) {
        auto ia = a.find("ID");
        auto ib = b.find("ID");
        // In a table without an ID column every pair compares as equal, and the stable sort leaves
        // the rows in scan order.
        if (ia == a.end() || ib == b.end() || ia->second.is_null() || ib->second.is_null()) return false;
        return ia->second.integer() < ib->second.integer();
    });
    return rows;
}

std::vector<std::string> ColumnNames(const std::string& host_path, const std::string& table) {
    std::vector<std::string> names;
    auto file = OpenForReading(host_path);
    if (!file) return names;
    auto definition = file->Table(table);
    // A missing table gives an empty list without a test failure, unlike in ReadTable, so this can
    // be used to ask whether a table is there.
    if (!definition.ok()) return names;
    for (const auto& column : (*definition)->columns) names.push_back(column.name);
    return names;
}

jet::schema::ColumnDef ColumnDefinition(const std::string& host_path, const std::string& table,
                                        const std::string& column) {
    jet::schema::ColumnDef none;
    // The empty name is the sign for "not found" on every early return below.
    none.name.clear();
    auto file = OpenForReading(host_path);
    if (!file) return none;
    auto definition = file->Table(table);
    if (!definition.ok()) return none;
    const jet::schema::ColumnDef* found = (*definition)->FindColumn(column);
    // Returned as a copy, since the file it was read from is closed on return.
    return found ? *found : none;
}

std::vector<std::string> CheckDatabase(const std::string& host_path) {
    auto file = OpenForReading(host_path);
    // The list must not be empty here, because an empty one means that no problem was found.
    if (!file) return {"cannot open " + host_path};
    return file->Check();
}

std::vector<uint8_t> FileBytes(const std::string& host_path) {
    // Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives
    // an empty vector and no test failure.
    std::ifstream in(host_path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testlib
