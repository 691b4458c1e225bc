// tests/testlib/merge_fixtures.cpp
#include "testlib/merge_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "jet/file_system.h"
#include "testlib/temp_dir.h"

namespace testlib {

namespace {

using jet::ColumnType;
using jet::Value;

// The column is marked auto-number, yet fixture rows carry an explicit ID drawn from NextId, so a
// test knows a row's ID before the file is written and can use it as ParentID or FontID.
FixtureColumn AutoId() { return FixtureColumn{"ID", ColumnType::kLong, 0, true, false, false, ""}; }
}  // namespace

// Size stays 0 for every type but text, because Definition turns the size into a length for kText
// alone and leaves the other lengths to the engine.
FixtureColumn LongColumn(const std::string& name) {
    return FixtureColumn{name, ColumnType::kLong, 0, false, false, false, ""};
}
FixtureColumn IntegerColumn(const std::string& name) {
    return FixtureColumn{name, ColumnType::kInteger, 0, false, false, false, ""};
}
// `size` counts characters, not bytes; Definition doubles it.
FixtureColumn TextColumn(const std::string& name, int32_t size) {
    return FixtureColumn{name, ColumnType::kText, size, false, false, true, ""};
}
FixtureColumn MemoColumn(const std::string& name) {
    return FixtureColumn{name, ColumnType::kMemo, 0, false, false, true, ""};
}

namespace {
// A language column as a project keeps it: texts may be empty; font classes and text flags always
// carry a value.
FixtureColumn LanguageColumn(int32_t lcid, bool text_table) {
    // The name is "L" and the decimal LCID, so 1031 gives "L1031". AddLanguages builds the same
    // name to fill the column, so the two must change together.
    FixtureColumn column = TextColumn("L" + std::to_string(lcid), 255);
    if (!text_table) {
        column.allow_zero_length = false;
        column.required = true;
        // The default is only a property of the written table. FixtureTable::Row does not look at
        // it and leaves an empty Value in a column the row does not name, so fixture rows should
        // give these columns a value.
        column.default_value = "0";
    }
    return column;
}

// Sets both the unique and the primary-key flag and relies on an "ID" column, which each table
// built with AutoId() has.
FixtureIndex PrimaryKey() { return FixtureIndex{"PrimaryKey", {"ID"}, true, true}; }
FixtureIndex Plain(const std::string& name, std::vector<std::string> columns) {
    return FixtureIndex{name, std::move(columns), false, false};
}

// Translates the fixture's description into the definition that CreateTable takes. Column order is
// kept as it is, since index columns and row values refer to columns by position.
jet::schema::TableDefinition Definition(const FixtureTable& table) {
    jet::schema::TableDefinition definition;
    definition.name = table.name;
    // Column ids, offsets, fixed-length sizes and the fixed flag are the engine's layout of a new
    // table (CreateTable); the fixture gives what a designer of the table would.
    for (const FixtureColumn& column : table.columns) {
        jet::schema::ColumnDef def;
        def.name = column.name;
        def.type = column.type;
        // The length is in bytes at two per character: a size of 50 gives 100 and 255 gives 510.
        if (column.type == ColumnType::kText) def.length = static_cast<uint16_t>(2 * column.size);
        if (column.auto_number) def.flags |= 0x04;
        if (column.type == ColumnType::kText || column.type == ColumnType::kMemo) {
            // Both settings go to text and memo columns only; for the other types
            // allow_zero_length of the fixture column is not passed on.
            def.extended_flags = 0x01;
            def.properties.allow_zero_length = column.allow_zero_length;
        }
        def.properties.required = column.required;
        // With no default text the property is left as ColumnDef creates it, so the column counts
        // as having no default instead of an empty one.
        if (!column.default_value.empty()) def.properties.default_value = column.default_value;
        definition.columns.push_back(def);
    }
    for (size_t i = 0; i < table.indexes.size(); ++i) {
        const FixtureIndex& index = table.indexes[i];
        jet::schema::RealIndexDef real;
        // Real and logical indexes are made in pairs, one of each per fixture index, and share the
        // number i. The logical one carries the name and points to its real one through
        // real_index.
        real.number = static_cast<uint32_t>(i);
        for (const std::string& name : index.columns) {
            // The index stores column positions, so each name listed in the fixture index must be
            // a column of this table.
            real.columns.push_back({static_cast<uint16_t>(table.Column(name)), true});
        }
        // Every index starts from 0x80 and the properties are added as bits: a plain index stays
        // 0x80, and a primary key that is also unique ends as 0x89.
        real.flags = 0x80;
        if (index.unique) real.flags |= 0x01;
        if (index.primary_key) real.flags |= 0x08;
        definition.real_indexes.push_back(real);
        jet::schema::LogicalIndexDef logical;
        logical.name = index.name;
        logical.number = static_cast<uint32_t>(i);
        logical.real_index = static_cast<uint32_t>(i);
        // The primary key is marked twice, by the 0x08 bit on the real index and by type 1 on the
        // logical one; keep both in step.
        logical.index_type = index.primary_key ? 1 : 0;
        definition.logical_indexes.push_back(logical);
    }
    return definition;
}

}  // namespace

// Finds the position by exact, case-sensitive name and returns -1 if there is none. Callers use
// the position both in `columns` and in the rows, which run in parallel.
int FixtureTable::Column(const std::string& column) const {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column) return static_cast<int>(i);
    }
    return -1;
}

// Lets tests write the row as a braced list; the explicit vector selects the overload below, which
// does the work.
FixtureTable& FixtureTable::Row(std::initializer_list<std::pair<std::string, Value>> values) {
    return Row(std::vector<std::pair<std::string, Value>>(values));
}

// Starts with one empty Value per column and puts each given value at its column's position, so
// the order of the pairs does not matter. If a column is given twice, the last value wins.
FixtureTable& FixtureTable::Row(const std::vector<std::pair<std::string, Value>>& values) {
    std::vector<Value> row(columns.size());
    for (const auto& [column, value] : values) {
        int at = Column(column);
        if (at < 0) {
            // An unknown column fails the test without stopping it: the value is dropped and the
            // row is still added with the others.
            ADD_FAILURE() << "fixture table " << name << " has no column " << column;
            continue;
        }
        row[static_cast<size_t>(at)] = value;
    }
    rows.push_back(std::move(row));
    return *this;
}

FixtureTable& FixtureTable::AddColumn(const FixtureColumn& column) {
    columns.push_back(column);
    // Rows added earlier get an empty Value for the new column, which keeps each row as long as
    // `columns`. Without this the positions found by Column would lie past the end of the old
    // rows.
    for (auto& row : rows) row.emplace_back();
    return *this;
}

bool EngineCanWrite() {
    // The probe creates a real database once per process, on the first call, and the answer is
    // kept for all later tests.
    static const bool can_write = [] {
        testlib::TempDir dir;
        auto created = jet::create::CreateDatabase(jet::DefaultFileSystem(), dir.File("probe.ovs"));
        // Only kNotSupported counts as being unable to write. After any other error the answer is
        // still true, so the tests run and show the error instead of being skipped.
        return created.ok() || created.status().number() != jet::ErrorNumber::kNotSupported;
    }();
    return can_write;
}

// Creates the file, then each table followed by its rows, in the order given. The first error is
// recorded as a test failure and ends the work with false; what was written up to then is not
// removed.
bool WriteFixtureDatabase(const std::string& host_path, const std::vector<FixtureTable>& tables) {
    jet::FileSystem& fs = jet::DefaultFileSystem();
    auto created = jet::create::CreateDatabase(fs, host_path);
    if (!created.ok()) {
        ADD_FAILURE() << "create " << host_path << ": " << created.status().ToString();
        return false;
    }
    // `created` owns the database object, so this reference is good only as long as `created`
    // lives, here to the end of the function.
    jet::DatabaseFile& file = **created;
    for (const FixtureTable& table : tables) {
        jet::Status status = file.CreateTable(Definition(table));
        if (!status.ok()) {
            ADD_FAILURE() << "create table " << table.name << ": " << status.ToString();
            return false;
        }
        // The definition is fetched again because CreateTable lays out column ids, offsets and
        // sizes; InsertRow needs that finished layout, which the result of Definition lacks.
        auto definition = file.Table(table.name);
        if (!definition.ok()) {
            ADD_FAILURE() << "table " << table.name << ": " << definition.status().ToString();
            return false;
        }
        for (const auto& row : table.rows) {
            // Values are handed over by position, which works because Definition kept the column
            // order of the fixture.
            auto inserted = file.InsertRow(**definition, row);
            if (!inserted.ok()) {
                ADD_FAILURE() << "row of " << table.name << ": " << inserted.status().ToString();
                return false;
            }
        }
    }
    return true;
}

// Sets up the eight tables of a project. Each LCID adds a row to TcfgLanguages and a column to the
// text, font class and text flag tables: {1031, 1033} gives language rows with IDs 1 and 2 and the
// columns L1031 and L1033, in that order.
ProjectFixture::ProjectFixture(const std::vector<int32_t>& lcids, const std::string& kb_layout,
                               const std::string& font)
    : lcids_(lcids) {
    FixtureTable languages{"TcfgLanguages",
                           {AutoId(), LongColumn("LCID"), TextColumn("KBLayout", 50), TextColumn("Font", 50)},
                           {PrimaryKey(), FixtureIndex{"LCID", {"LCID"}, false, true}},
                           {}};
    FixtureTable system{
        "TcfgSystem",
        {AutoId(), TextColumn("Section", 50), TextColumn("Entry", 100), TextColumn("Value", 255)},
        {PrimaryKey(), Plain("SectionEntry", {"Section", "Entry"})},
        {}};
    FixtureTable formulas{
        "TvbfFormulas", {AutoId(), TextColumn("Name", 64), TextColumn("ProgID", 255)}, {PrimaryKey()}, {}};
    FixtureTable groups{"TidxGroups",
                        {AutoId(), LongColumn("ParentID"), TextColumn("Name", 255), IntegerColumn("Type"),
                         IntegerColumn("Delete"), IntegerColumn("Rename"), IntegerColumn("Parameter")},
                        {PrimaryKey(), Plain("ParentID", {"ParentID"}), Plain("Name", {"Name"})},
                        {}};
    FixtureTable texts{"TidxTexts",
                       {AutoId(), LongColumn("ParentID"), TextColumn("Name", 255),
                        TextColumn("ParamNames", 255), MemoColumn("Description")},
                       {PrimaryKey(), Plain("ParentID", {"ParentID"}), Plain("Name", {"Name"})},
                       {}};
    FixtureTable fonts{"TidxFonts",
                       {AutoId(), TextColumn("Name", 64), TextColumn("FaceName", 64), IntegerColumn("Size"),
                        IntegerColumn("Bold")},
                       {PrimaryKey(), Plain("Name", {"Name"})},
                       {}};
    FixtureTable font_classes{"TidxFontClasses",
                              {AutoId(), TextColumn("Name", 64), LongColumn("FontID")},
                              {PrimaryKey(), Plain("Name", {"Name"})},
                              {}};
    FixtureTable text_flags{"TidxTextFlags",
                            {AutoId(), LongColumn("TextID"), LongColumn("Flags")},
                            {PrimaryKey(), Plain("TextID", {"TextID"})},
                            {}};
    for (int32_t lcid : lcids) {
        languages.Row({{"ID", Value::Long(NextId("TcfgLanguages"))},
                       {"LCID", Value::Long(lcid)},
                       {"KBLayout", Value::Text(kb_layout)},
                       {"Font", Value::Text(font)}});
        // Texts may be empty, while the same language column in the two tables below is required
        // and has the default "0".
        texts.AddColumn(LanguageColumn(lcid, true));
        font_classes.AddColumn(LanguageColumn(lcid, false));
        text_flags.AddColumn(LanguageColumn(lcid, false));
    }
    // The tables are copied here, so all language rows and columns must be in place before this
    // line; later changes go through Table().
    tables_ = {languages, system, formulas, groups, texts, fonts, font_classes, text_flags};
}

// Each table has its own counter, which the map starts at 0, so the first ID is 1. IDs are counted
// by calls, not by rows: every call uses one up.
int32_t ProjectFixture::NextId(const std::string& table) { return ++next_id_[table]; }

// Looks the table up by exact name. A missing one fails the test but still yields a usable
// reference, to the first table. Do not hold the reference across DropTable, which moves or
// destroys elements of tables_.
FixtureTable& ProjectFixture::Table(const std::string& name) {
    for (auto& table : tables_) {
        if (table.name == name) return table;
    }
    ADD_FAILURE() << "fixture has no table " << name;
    return tables_.front();
}

void ProjectFixture::DropTable(const std::string& name) {
    // A name that is not there changes nothing, and the ID counter of a dropped table is kept.
    std::erase_if(tables_, [&](const FixtureTable& table) { return table.name == name; });
}

// Takes plain Values so that a test can store Null or an unusual value. It adds only the row; the
// L columns come from the LCIDs given to the constructor.
void ProjectFixture::LanguageRow(Value lcid, Value kb_layout, Value font) {
    Table("TcfgLanguages")
        .Row({{"ID", Value::Long(NextId("TcfgLanguages"))},
              {"LCID", lcid},
              {"KBLayout", kb_layout},
              {"Font", font}});
}

// Always appends: setting the same section and entry twice gives two rows, which the table accepts
// because its SectionEntry index is not unique.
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

// Both kinds of root have ParentID 0 and differ in Type alone: -100 for the system root, 0 for the
// user root.
int32_t ProjectFixture::SystemRoot(const std::string& name) { return Group(0, name, -100); }
int32_t ProjectFixture::UserRoot(const std::string& name) { return Group(0, name, 0); }

// Returns the new ID, to be passed as parent_id of child groups and texts. The parent is not
// looked up, so a test can also hang a group below an ID that does not exist.
int32_t ProjectFixture::Group(int32_t parent_id, const std::string& name, int16_t type) {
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
    // A language for which the fixture has no column is reported by Row as an unknown column; a
    // language column missing from the map stays empty in the row.
    for (const auto& [lcid, value] : languages) row.emplace_back("L" + std::to_string(lcid), value);
}
}  // namespace

// ParamNames and Description are Values, so either can be Null. The row is put together by column
// name, and Row finds the positions, including those of the language columns.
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
    Table("TidxFonts")
        .Row({{"ID", Value::Long(id)},
              {"Name", Value::Text(name)},
              {"FaceName", Value::Text(face)},
              {"Size", Value::Integer(size)},
              {"Bold", Value::Integer(bold ? -1 : 0)}});
    return id;
}

// font_id is a plain number and is not checked against TidxFonts; a Null FontID has to be put into
// the row afterwards, as GenerateFlat does.
int32_t ProjectFixture::FontClass(const std::string& name, int32_t font_id,
                                  const std::map<int32_t, Value>& languages) {
    int32_t id = NextId("TidxFontClasses");
    std::vector<std::pair<std::string, Value>> row{
        {"ID", Value::Long(id)}, {"Name", Value::Text(name)}, {"FontID", Value::Long(font_id)}};
    AddLanguages(row, languages);
    Table("TidxFontClasses").Row(row);
    return id;
}

// text_id is a Value so that it can be Null, and it need not match a row of TidxTexts.
int32_t ProjectFixture::TextFlag(Value text_id, int32_t flags, const std::map<int32_t, Value>& languages) {
    int32_t id = NextId("TidxTextFlags");
    std::vector<std::pair<std::string, Value>> row{
        {"ID", Value::Long(id)}, {"TextID", text_id}, {"Flags", Value::Long(flags)}};
    AddLanguages(row, languages);
    Table("TidxTextFlags").Row(row);
    return id;
}

bool ProjectFixture::Write(const std::string& host_path) const {
    return WriteFixtureDatabase(host_path, tables_);
}

namespace {

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char above 0x7F may have.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One text tree, generated alike in both databases: group i hangs below group (i - 1) / 3, so the
// tree is several levels deep; group names and texts are chosen per side.
void GenerateTree(ProjectFixture& side, bool client, bool system, int32_t texts) {
    // Six texts go into a group, so 60 texts make 10 groups on the server and 11 on the client.
    // There is always at least one group, and below 10 groups the client gets no extra one.
    const int32_t groups = std::max<int32_t>(1, texts / 6);
    const int32_t client_groups = groups + groups / 10;  // groups only the client has
    const int32_t all = client ? client_groups : groups;
    const std::string prefix = system ? "S" : "U";
    const int32_t root = system ? side.SystemRoot(client ? "System" : "Systemtexte")
                                : side.UserRoot(client ? "Benutzer" : "Benutzertexte");
    std::vector<int32_t> ids(static_cast<size_t>(all));
    for (int32_t i = 0; i < all; ++i) {
        // (i - 1) / 3 is always smaller than i, so the parent's ID is already known. Group 7 hangs
        // below group 2, that one below group 0, and group 0 below the root.
        const int32_t parent = i == 0 ? root : ids[static_cast<size_t>((i - 1) / 3)];
        std::string name = prefix + "Gruppe" + std::to_string(i);
        if (client && i % 7 == 0) name = Upper(name);  // the same group, written otherwise
        // User groups of another type are ignored with all below them; system groups have types.
        const int16_t type =
            system ? static_cast<int16_t>(i % 3 + 1) : static_cast<int16_t>(i % 50 == 49 ? 5 : 0);
        // Stored before a group can be skipped below, because groups 3i + 1 to 3i + 3 need it as
        // their parent: server group 5 has no texts but is still the parent of groups 16 to 18.
        ids[static_cast<size_t>(i)] = side.Group(parent, name, type);
        // Some server groups hold no texts: group entries that client texts fill.
        if (!client && i % 11 == 5) continue;
        // The server has texts 0 to 5 and the client 2 to 7. So 0 and 1 are only on the server, 2
        // to 5 on both sides, and 6 and 7 only on the client.
        const int32_t first = client ? 2 : 0;
        for (int32_t j = first; j < first + 6; ++j) {
            std::string text = "Text" + std::to_string(i) + "_" + std::to_string(j);
            // Text 3 exists on both sides, so its name differs in case only, such as "Text4_3" and
            // "TEXT4_3".
            if (client && j == 3) text = Upper(text);
            // The tag names side, group and text, so a value found after a merge shows where it
            // came from: "de c 4/3" is client text 3 of group 4.
            const std::string tag = (client ? "c " : "s ") + std::to_string(i) + "/" + std::to_string(j);
            std::map<int32_t, Value> languages{{1031, Value::Text("de " + tag)}};
            if (client) {
                // Text 7 exists only on the client, so this Null belongs to a text the server does
                // not have.
                languages[1036] = j == 7 ? Value() : Value::Text("fr " + tag);
            } else {
                languages[1033] = Value::Text("en " + tag);
            }
            // Odd texts have ParamNames and those not divisible by 3 have a Description, so all
            // combinations occur: 1 and 5 have both, 2 and 4 only a Description, 3 only
            // ParamNames, 0 and 6 neither.
            side.Text(ids[static_cast<size_t>(i)], text, j % 2 ? Value::Text("p " + tag) : Value(),
                      j % 3 ? Value::Text("Beschreibung " + tag) : Value(), languages);
        }
    }
}

void GenerateFlat(ProjectFixture& side, bool client, int32_t texts) {
    const int32_t fonts = std::max<int32_t>(2, texts / 50);
    // The client starts halfway through the server's range, so the sides overlap. With 1000 texts
    // there are 20 fonts each: 0 to 19 on the server, 10 to 29 on the client, 10 to 19 on both.
    const int32_t first_font = client ? fonts / 2 : 0;
    for (int32_t k = first_font; k < first_font + fonts; ++k) {
        std::string name = "Font" + std::to_string(k);
        if (client && k % 5 == 0) name = Upper(name);
        // `client` counts as 1 in the sums, so a shared font differs in size and boldness: Font10
        // is size 8 and bold on the server, size 9 and not bold on the client.
        side.Font(name, (client ? "Face c" : "Face s") + std::to_string(k),
                  static_cast<int16_t>(8 + k % 10 + client), (k + client) % 2 == 0);
    }
    for (int32_t k = first_font; k < first_font + fonts; ++k) {
        std::string name = "Klasse" + std::to_string(k);
        if (client && k % 5 == 1) name = Upper(name);
        const std::string tag = (client ? "c" : "s") + std::to_string(k);
        std::map<int32_t, Value> languages{{1031, Value::Text("de " + tag)}};
        // 1031 is the language both sides have; the other one exists on one side only, matching
        // the LCIDs that GeneratePair gives the fixtures.
        languages[client ? 1036 : 1033] = Value::Text((client ? "fr " : "en ") + tag);
        if (client && k % 4 == 0) {
            // FontID Null: 0 when it overwrites an existing class, Null in a new one.
            side.FontClass(name, 0, languages);
            FixtureTable& table = side.Table("TidxFontClasses");
            // back() is the class just added, so no other class may be added between the call and
            // this line.
            table.rows.back()[static_cast<size_t>(table.Column("FontID"))] = Value();
        } else {
            // Font IDs run from 0 to 6, and 0 matches no font because IDs start at 1.
            side.FontClass(name, k % 7, languages);
        }
    }
    const int32_t flags = std::max<int32_t>(2, texts / 10);
    // The same half overlap as for fonts: with 1000 texts the server has flags 0 to 99 and the
    // client 50 to 149.
    const int32_t first_flag = client ? flags / 2 : 0;
    for (int32_t k = first_flag; k < first_flag + flags; ++k) {
        const std::string tag = (client ? "c" : "s") + std::to_string(k);
        std::map<int32_t, Value> languages{{1031, Value::Text("de " + tag)}};
        languages[client ? 1036 : 1033] = Value::Text((client ? "fr " : "en ") + tag);
        // The number k gives both sides the same TextID, but text IDs are counted per side, so the
        // same ID can belong to different texts.
        side.TextFlag(Value::Long(k * 3), k % 16, languages);
        // Every sixth client row gets a Null in Flags, set afterwards because TextFlag takes a
        // plain number.
        if (client && k % 6 == 0) {
            FixtureTable& table = side.Table("TidxTextFlags");
            table.rows.back()[static_cast<size_t>(table.Column("Flags"))] = Value();
        }
    }
}

}  // namespace

// Builds both sides by fixed rules without random values, so the same count gives the same pair
// each time. They share language 1031 and have one more each, 1033 on the server and 1036 on the
// client.
GeneratedPair GeneratePair(int32_t texts) {
    GeneratedPair pair{ProjectFixture({1031, 1033}), ProjectFixture({1031, 1036}, "fr", "Tahoma")};
    for (bool client : {false, true}) {
        ProjectFixture& side = client ? pair.client : pair.server;
        side.Setting("Global", "ProjectName", client ? "Bedienung" : "Plant");
        side.Setting("Global", "ProjectType", client ? "Client" : "Server");
        side.Setting("FormulaComponents", "Plant.Regler", "1");
        side.Formula("Regler", Value::Text("Plant.Regler"));
        // Seven tenths of the texts go to the system tree, and the user tree gets the rest by
        // subtraction, so rounding loses none: 15 splits into 10 and 5.
        GenerateTree(side, client, true, texts * 7 / 10);
        GenerateTree(side, client, false, texts - texts * 7 / 10);
        GenerateFlat(side, client, texts);
    }
    return pair;
}

// Expects an absolute host path, whose leading slash becomes the backslash after the drive:
// "/tmp/a" gives "Z:\tmp\a".
std::string WindowsPath(const std::string& host_path) {
    std::string path = "Z:";
    for (char c : host_path) path += c == '/' ? '\\' : c;
    return path;
}

namespace {
// Returns null if the file cannot be opened, with the test failure already recorded, so callers
// just return their empty result.
std::unique_ptr<jet::DatabaseFile> OpenForReading(const std::string& host_path) {
    auto opened = jet::DatabaseFile::Open(jet::DefaultFileSystem(), host_path, false);
    if (!opened.ok()) {
        ADD_FAILURE() << "open " << host_path << ": " << opened.status().ToString();
        return nullptr;
    }
    return std::move(opened).value();
}
}  // namespace

// Gives each row as a map from column name to value. An empty list can mean an empty table or an
// error, but an error has also failed the test; if the scan breaks off, the rows read so far are
// returned.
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
        // Stops at the shorter of the two lists, so a column for which the row holds no value is
        // missing from the map.
        for (size_t i = 0; i < def.columns.size() && i < values.size(); ++i)
            row[def.columns[i].name] = values[i];
        rows.push_back(std::move(row));
        return true;
    });
    if (!status.ok()) ADD_FAILURE() << "scan " << table << ": " << status.ToString();
    // By ID, so that a row moved by an update does not change its place in the list.
    std::stable_sort(rows.begin(), rows.end(), [](const FixtureRow& a, const FixtureRow& b) {
        auto ia = a.find("ID");
        auto ib = b.find("ID");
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
    // Unlike ReadTable, a missing table is not a test failure here, so a test can use the empty
    // list to check that a table does not exist.
    if (!definition.ok()) return names;
    for (const auto& column : (*definition)->columns) names.push_back(column.name);
    return names;
}

// Returns a definition with an empty name if the file, table or column is not found; only the
// failed open is recorded as a test failure.
jet::schema::ColumnDef ColumnDefinition(const std::string& host_path, const std::string& table,
                                        const std::string& column) {
    jet::schema::ColumnDef none;
    none.name.clear();
    auto file = OpenForReading(host_path);
    if (!file) return none;
    auto definition = file->Table(table);
    if (!definition.ok()) return none;
    const jet::schema::ColumnDef* found = (*definition)->FindColumn(column);
    // Returned as a copy, because the pointer leads into data that must not be used once `file` is
    // closed on return.
    return found ? *found : none;
}

std::vector<std::string> CheckDatabase(const std::string& host_path) {
    auto file = OpenForReading(host_path);
    // The failed open becomes an entry of its own, so it cannot be taken for a check with no
    // findings.
    if (!file) return {"cannot open " + host_path};
    return file->Check();
}

std::vector<uint8_t> FileBytes(const std::string& host_path) {
    // Binary mode and the stream buffer iterators keep every byte as it is, blanks and line ends
    // included. A file that cannot be opened gives an empty vector and no test failure.
    std::ifstream in(host_path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testlib
