// ovs-jet diff on pairs of small databases made in code: what it reports for tables, columns,
// indexes and rows, its exit statuses, and that row order and unchanged files make no difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run_in_process.h"
#include "testlib/file_contents.h"
#include "testlib/ovs_jet_tool.h"
#include "testlib/run_process.h"
#include "testlib/write_test_tables.h"

namespace {

using jet::ColumnType;
using jet::Value;
using jet::write_test::NewTable;
using ovs_jet_test::MakeDatabase;
using ovs_jet_test::Quoted;
using ovs_jet_test::RunInProcess;
using ovs_jet_test::TableFixture;

TableFixture Ids(const char* name, std::vector<int32_t> ids) {
    TableFixture t{NewTable(name).Column("ID", ColumnType::kLong, 4).Index("PrimaryKey", {0}, 0x89, 1).def(),
                   {}};
    for (int32_t id : ids) t.rows.push_back({Value::Long(id)});
    return t;
}

// A table without a primary key: its rows can only be matched by their values.
TableFixture Bag(std::vector<const char*> words) {
    TableFixture t{NewTable("TBag").Column("Word", ColumnType::kText, 20).def(), {}};
    for (const char* w : words) t.rows.push_back({Value::Text(w)});
    return t;
}

TableFixture Keyed(const char* name, int32_t value) {
    return {NewTable("TKeyed")
                .Column("Name", ColumnType::kText, 40)
                .Index("PrimaryKey", {0}, 0x89, 1)
                .Column("Wert", ColumnType::kLong, 4)
                .def(),
            {{Value::Text(name), Value::Long(value)}}};
}

void MakePair(const std::string& a, const std::string& b) {
    TableFixture fonts_a{NewTable("TidxFonts")
                             .Column("ID", ColumnType::kLong, 4)
                             .Index("PrimaryKey", {0}, 0x89, 1)
                             .Column("Name", ColumnType::kText, 64)
                             .Index("Name", {1})
                             .Column("Size", ColumnType::kInteger, 2)
                             .def(),
                         {{Value::Long(1), Value::Text("Arial"), Value::Integer(10)},
                          {Value::Long(2), Value::Text("Tahoma"), Value::Integer(8)},
                          {Value::Long(3), Value::Text("Courier"), Value::Integer(9)}}};
    // B: Name is longer and its index unique, Size became LONG (same values), Note and an index
    // on Size are new; row 2 changed, row 3 is gone, row 4 is new; rows added in another order.
    TableFixture fonts_b{NewTable("TidxFonts")
                             .Column("ID", ColumnType::kLong, 4)
                             .Index("PrimaryKey", {0}, 0x89, 1)
                             .Column("Name", ColumnType::kText, 100)
                             .Index("Name", {1}, 0x81)
                             .Column("Size", ColumnType::kLong, 4)
                             .Index("Size", {2})
                             .Column("Note", ColumnType::kText, 40)
                             .def(),
                         {{Value::Long(4), Value::Text("Verdana \"fett\""), Value::Long(12), Value()},
                          {Value::Long(2), Value::Text("Tahoma"), Value::Long(9), Value::Text("größer")},
                          {Value::Long(1), Value::Text("Arial"), Value::Long(10), Value()}}};
    MakeDatabase(a, {fonts_a, Ids("TOld", {1}), Keyed("Arial", 1), Bag({"x", "x", "y"})});
    MakeDatabase(b, {fonts_b, Ids("TNew", {1, 2}), Keyed("arial", 2), Bag({"y", "x", "y", "z"})});
}

TEST(OvsJetDiffTest, ReportsEveryKindOfChange) {
    testlib::TempDir dir;
    std::string a = dir.File("a.mdb"), b = dir.File("b.mdb");
    MakePair(a, b);
    auto bytes_a = testlib::ReadAll(a), bytes_b = testlib::ReadAll(b);
    auto o = RunInProcess("diff " + Quoted(a) + " " + Quoted(b), dir);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.err, "");
    // Comparing reads only.
    EXPECT_EQ(testlib::ReadAll(a), bytes_a);
    EXPECT_EQ(testlib::ReadAll(b), bytes_b);
    EXPECT_EQ(o.out,
              // duplicates count: one of A's two x is gone, B has one y more and a z
              "table TBag: rows 2 added, 1 removed, 0 changed (matched by every column)\n"
              "  + Word=\"y\"\n"
              "  + Word=\"z\"\n"
              "  - Word=\"x\"\n"
              // the key's text matches without regard to case; the new spelling is a change
              "table TKeyed: rows 0 added, 0 removed, 1 changed (matched by Name)\n"
              "  ~ Name=\"arial\": Name \"Arial\" -> \"arial\"; Wert 1 -> 2\n"
              "table TNew: added (2 rows)\n"
              "table TOld: removed (1 row)\n"
              "table TidxFonts: rows 1 added, 1 removed, 1 changed (matched by ID)\n"
              "  column changed  Name  TEXT(32) UnicodeCompression -> TEXT(50) UnicodeCompression\n"
              "  column changed  Size  INT -> LONG\n"
              "  column added    Note  TEXT(20) UnicodeCompression\n"
              "  index changed  Name  (Name) -> (Name) UNIQUE\n"
              "  index added    Size  (Size)\n"
              "  + ID=4 Name=\"Verdana \\\"fett\\\"\" Size=12 Note=Null\n"
              "  - ID=3 Name=\"Courier\" Size=9\n"
              // Size 10 stayed 10 in row 1 although its type changed: row 1 is no change
              "  ~ ID=2: Size 8 -> 9; Note Null -> \"größer\"\n" +
                  a + " and " + b +
                  " differ: tables 1 added, 1 removed, 3 changed; rows 3 added, 2 removed, 2 changed\n");

    auto summary = RunInProcess("diff --summary " + Quoted(a) + " " + Quoted(b) + " --table tidxfonts", dir);
    EXPECT_EQ(summary.status, 1);
    EXPECT_EQ(summary.out,
              "table TidxFonts: rows 1 added, 1 removed, 1 changed (matched by ID)\n" + a + " and " + b +
                  " differ: tables 0 added, 0 removed, 1 changed; rows 1 added, 1 removed, 1 changed\n");
}

TEST(OvsJetDiffTest, JsonNamesEveryValue) {
    testlib::TempDir dir;
    std::string a = dir.File("a.mdb"), b = dir.File("b.mdb");
    MakePair(a, b);
    auto o = RunInProcess(
        "diff --json " + Quoted(a) + " " + Quoted(b) + " --table TKeyed --table TBag --table TNew", dir);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(
        o.out,
        "{\n  \"a\": \"" + a + "\",\n  \"b\": \"" + b +
            "\",\n  \"equal\": false,\n  \"tables\": [\n"
            "    {\"name\": \"TBag\", \"change\": \"changed\", \"rowCountA\": 3, \"rowCountB\": 4,\n"
            "     \"columns\": [],\n     \"indexes\": [],\n     \"matchedBy\": [],\n"
            "     \"rowsAdded\": [\n       {\"Word\": \"y\"},\n       {\"Word\": \"z\"}],\n"
            "     \"rowsRemoved\": [\n       {\"Word\": \"x\"}],\n     \"rowsChanged\": []},\n"
            "    {\"name\": \"TKeyed\", \"change\": \"changed\", \"rowCountA\": 1, \"rowCountB\": 1,\n"
            "     \"columns\": [],\n     \"indexes\": [],\n     \"matchedBy\": [\"Name\"],\n"
            "     \"rowsAdded\": [],\n     \"rowsRemoved\": [],\n     \"rowsChanged\": [\n"
            "       {\"key\": {\"Name\": \"arial\"}, \"values\": {\"Name\": {\"old\": \"Arial\", \"new\": "
            "\"arial\"}, \"Wert\": {\"old\": 1, \"new\": 2}}}]},\n"
            "    {\"name\": \"TNew\", \"change\": \"added\", \"rowCountA\": null, \"rowCountB\": 2}\n"
            "  ]\n}\n");
    // The whole report, every table in it, is well-formed for an independent parser.
    auto all = RunInProcess("diff --json " + Quoted(a) + " " + Quoted(b), dir);
    std::string json = dir.File("diff.json");
    std::ofstream(json) << all.out;
    if (testlib::CanRunHostScripts()) {
        EXPECT_EQ(std::system(("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert "
                               "len(d[\"tables\"]) == 5' " +
                               Quoted(json))
                                  .c_str()),
                  0)
            << all.out;
    }
}

TEST(OvsJetDiffTest, EqualFilesAndTheExitStatuses) {
    testlib::TempDir dir;
    std::string a = dir.File("a.mdb"), b = dir.File("b.mdb");
    // The same rows, added in the opposite order, are the same table.
    MakeDatabase(a, {Ids("TidxGroups", {1, 2, 3}), Bag({"x", "y"})});
    MakeDatabase(b, {Ids("TidxGroups", {3, 2, 1}), Bag({"y", "x"})});
    struct Case {
        std::string args;
        int status;
        std::string out;     // the whole of stdout
        const char* in_err;  // expected in stderr
    };
    const Case kCases[] = {
        {"diff " + Quoted(a) + " " + Quoted(b), 0, a + " and " + b + " are equal (2 tables, 5 rows)\n", ""},
        {"diff --json " + Quoted(a) + " " + Quoted(a), 0,
         "{\n  \"a\": \"" + a + "\",\n  \"b\": \"" + a + "\",\n  \"equal\": true,\n  \"tables\": [\n  ]\n}\n",
         ""},
        // trouble is 2, never 1: a script must not take a missing file for "they differ"
        {"diff " + Quoted(a) + " " + Quoted(dir.File("none.mdb")), 2, "", "3024"},
        {"diff " + Quoted(a) + " " + Quoted(b) + " --table Missing", 2, "", "no table named 'Missing'"},
        {"diff " + Quoted(a), 2, "", "two files expected"},
        {"diff " + Quoted(a) + " " + Quoted(b) + " --json --summary", 2, "",
         "--summary is for the text form"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        auto o = RunInProcess(c.args, dir);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_NE(o.err.find(c.in_err), std::string::npos) << o.err;
    }
}

// When the key itself changed, rows cannot be matched by it; matched by their values, the same rows
// are the same, and the one that differs is removed and added.
TEST(OvsJetDiffTest, AnotherKeyMatchesRowsByEveryColumn) {
    testlib::TempDir dir;
    std::string a = dir.File("a.mdb"), b = dir.File("b.mdb");
    auto groups = [](int key_column, const char* last) {
        TableFixture t{NewTable("TidxGroups")
                           .Column("ID", ColumnType::kLong, 4)
                           .Column("Name", ColumnType::kText, 40)
                           .Index("PrimaryKey", {static_cast<uint16_t>(key_column)}, 0x89, 1)
                           .def(),
                       {{Value::Long(1), Value::Text("Alarme")}, {Value::Long(2), Value::Text(last)}}};
        return t;
    };
    MakeDatabase(a, {groups(0, "Rezepte")});
    MakeDatabase(b, {groups(1, "Rezept")});
    auto o = RunInProcess("diff " + Quoted(a) + " " + Quoted(b), dir);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.out,
              "table TidxGroups: rows 1 added, 1 removed, 0 changed (matched by every column)\n"
              "  index changed  PrimaryKey  (ID) PRIMARY KEY UNIQUE REQUIRED -> (Name) PRIMARY KEY UNIQUE "
              "REQUIRED\n"
              "  + ID=2 Name=\"Rezept\"\n"
              "  - ID=2 Name=\"Rezepte\"\n" +
                  a + " and " + b +
                  " differ: tables 0 added, 0 removed, 1 changed; rows 1 added, 1 removed, 0 changed\n");
}

// Access-made files, every column type and tables without a key among them: a file read twice is
// equal to itself, row for row, duplicates included.
TEST(OvsJetDiffTest, CorpusFilesEqualThemselves) {
    std::string corpus = testlib::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    testlib::TempDir dir;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".mdb") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        std::string q = Quoted(entry.path().string());
        auto o = RunInProcess("diff " + q + " " + q, dir);
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        EXPECT_NE(o.out.find(" are equal ("), std::string::npos) << o.out;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace

namespace {

// Adds a catalog object of `type` under the Tables container, as Access lists linked tables and
// queries (a linked table names the table it stands for and the file that holds it).
void AddObject(const std::string& path, int16_t type, const std::string& name, const std::string& database,
               const std::string& foreign) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true).value();
    const jet::schema::TableDefinition& objects = *db->Table("MSysObjects").value();
    jet::Row row(objects.columns.size());
    auto set = [&](const char* column, Value v) {
        row[static_cast<size_t>(objects.FindColumn(column) - objects.columns.data())] = std::move(v);
    };
    set("Id", Value::Long(0x0A000000 + static_cast<int32_t>(db->Catalog().size())));
    set("ParentId", Value::Long(0x0F000001));
    set("Name", Value::Text(name));
    set("Type", Value::Integer(type));
    set("Flags", Value::Long(0));
    if (!database.empty()) set("Database", Value::Text(database));
    if (!foreign.empty()) set("ForeignName", Value::Text(foreign));
    ASSERT_TRUE(db->InsertRow(objects, row).ok());
}

// A linked table, a query and a form: compact copies the linked table and the query and names the
// form it leaves behind (text and --json); diff compares linked tables (one added to the copy makes
// them differ) and notes the query and the form, which it does not compare.
TEST(OvsJetDiffTest, LinkedTablesAreComparedAndOtherObjectsNoted) {
    testlib::TempDir dir;
    const std::string a = dir.File("a.mdb"), b = dir.File("b.mdb"), c = dir.File("c.mdb");
    MakeDatabase(a, {Ids("TidxFonts", {1, 2})});
    AddObject(a, 6, "Extern", "C:\\Daten\\Anlage.mdb", "TcfgSystem");
    AddObject(a, 5, "Abfrage", "", "");
    AddObject(a, -32768, "Formular", "", "");

    auto compact = RunInProcess("compact " + Quoted(a) + " " + Quoted(b), dir);
    ASSERT_EQ(compact.status, 0) << compact.err;
    EXPECT_EQ(compact.out, "note: 'Formular' is a form: not copied\n");
    auto json = RunInProcess("compact --json " + Quoted(a) + " " + Quoted(c), dir);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"not_copied\": [{\"name\": \"Formular\", \"kind\": \"a form\"}]"),
              std::string::npos)
        << json.out;

    auto diff = RunInProcess("diff " + Quoted(a) + " " + Quoted(b), dir);
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
    EXPECT_NE(diff.out.find("note: not compared: 'Abfrage' (a query, in both)\n"), std::string::npos)
        << diff.out;
    EXPECT_NE(diff.out.find("note: not compared: 'Formular' (a form, only in A)\n"), std::string::npos)
        << diff.out;
    AddObject(b, 6, "Extern2", "D:\\Anlage.mdb", "TidxFonts");
    diff = RunInProcess("diff " + Quoted(a) + " " + Quoted(b), dir);
    EXPECT_EQ(diff.status, 1) << diff.out << diff.err;
    EXPECT_NE(diff.out.find("linked table Extern2: added ('TidxFonts' in 'D:\\Anlage.mdb')\n"),
              std::string::npos)
        << diff.out;
    auto same = RunInProcess("diff --json " + Quoted(b) + " " + Quoted(b), dir);
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_NE(same.out.find("\"notCompared\": [\"'Abfrage' (a query, in both)\"]"), std::string::npos)
        << same.out;
}

}  // namespace
