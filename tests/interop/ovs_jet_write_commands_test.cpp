// The inspection tool's write commands, run as users run them: create from a canonical dump (and
// export gives the dump back), import rows from JSON, add a column with its properties. A failing
// command exits 1 and leaves the file byte for byte as it was. The check command finds an index
// entry we break on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "jet/dao/db_engine.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/dao_test_util.h"
#include "testlib/engine/database_builder.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace {

using testlib::ShellQuote;

std::string Tool() { return ShellQuote(testlib::BinaryDir() + "/src/ovs-jet"); }

// Binary mode keeps each byte as given, which the cases with broken UTF-8 rely on. The stream
// closes on return, so the tool started next sees the whole text; an existing file is replaced.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

int RunTool(const std::string& args, std::string* output) {
    return testlib::RunShell(Tool() + " " + args, output);
}

// A small dump with the column types, properties and indexes the product's tables use.
const char* kDump = R"({"file": "x.ovs", "format": "V2000", "tables": [
 {"name": "TidxFonts", "system": false, "rowCount": 3,
  "columns": [
   {"name": "ID", "type": "LONG", "typeCode": 4, "length": 4, "autoNumber": true,
    "properties": {"AllowZeroLength": null, "Required": null, "DefaultValue": null}},
   {"name": "Name", "type": "TEXT", "typeCode": 10, "length": 100, "autoNumber": false,
    "properties": {"AllowZeroLength": false, "Required": true, "DefaultValue": "\"Arial\""}},
   {"name": "Size", "type": "DOUBLE", "typeCode": 7, "length": 8, "autoNumber": false,
    "properties": {"AllowZeroLength": null, "Required": null, "DefaultValue": "10"}},
   {"name": "Bold", "type": "BOOLEAN", "typeCode": 1, "length": 1, "autoNumber": false,
    "properties": {"AllowZeroLength": null, "Required": null, "DefaultValue": null}},
   {"name": "Changed", "type": "SHORT_DATE_TIME", "typeCode": 8, "length": 8, "autoNumber": false,
    "properties": {"AllowZeroLength": null, "Required": null, "DefaultValue": null}},
   {"name": "Price", "type": "MONEY", "typeCode": 5, "length": 8, "autoNumber": false,
    "properties": {"AllowZeroLength": null, "Required": null, "DefaultValue": null}},
   {"name": "Note", "type": "MEMO", "typeCode": 12, "length": 0, "autoNumber": false,
    "properties": {"AllowZeroLength": true, "Required": false, "DefaultValue": null}}],
  "indexes": [
   {"name": "Name", "columns": [{"name": "Name", "ascending": true}], "primaryKey": false, "unique": true,
    "ignoreNulls": false, "required": false, "foreignKey": false},
   {"name": "PrimaryKey", "columns": [{"name": "ID", "ascending": true}], "primaryKey": true, "unique": true,
    "ignoreNulls": false, "required": true, "foreignKey": false}],
  "rows": [[1, "Arial", 10.5, true, "2024-05-17T08:30:00", "1.2500", "Grundschrift"],
           [2, "Courier New", 9, false, "1899-12-30T00:00:00", "-3.0000", null],
           [7, "Tahoma Fett äöü", 12, true, "2031-01-01T23:59:59.250", "0.0000", ""]]}]})";

TEST(OvsJetWriteCommands, CreateGivesTheDumpBackAndImportAddsRows) {
    if (testlib::JetdumpCompare().empty()) GTEST_SKIP() << "tools/jetdump-compare not present";
    testlib::TempDir dir;
    WriteText(dir.File("dump.json"), kDump);
    std::string out;
    ASSERT_EQ(
        RunTool("create " + ShellQuote(dir.File("x.ovs")) + " " + ShellQuote(dir.File("dump.json")), &out), 0)
        << out;
    ASSERT_EQ(
        RunTool("export " + ShellQuote(dir.File("x.ovs")) + " > " + ShellQuote(dir.File("back.json")), &out),
        0)
        << out;
    EXPECT_EQ(
        testlib::RunShell("python3 " + ShellQuote(testlib::JetdumpCompare()) + " " +
                              ShellQuote(dir.File("dump.json")) + " " + ShellQuote(dir.File("back.json")),
                          &out),
        0)
        << out;
    EXPECT_NE(
        RunTool("create " + ShellQuote(dir.File("x.ovs")) + " " + ShellQuote(dir.File("dump.json")), &out), 0)
        << "create must not overwrite a file";

    // Rows by column name; the AutoNumber continues after the highest ID (7).
    WriteText(dir.File("rows.json"),
              R"([{"Name": "Verdana", "Size": 8, "Note": "neu"}, {"Name": "Segoe UI"}])");
    ASSERT_EQ(
        RunTool("import " + ShellQuote(dir.File("x.ovs")) + " TidxFonts " + ShellQuote(dir.File("rows.json")),
                &out),
        0)
        << out;
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), dir.File("x.ovs"), false).value();
    const jet::schema::TableDefinition& t = *db->Table("TidxFonts").value();
    std::vector<jet::Row> rows;
    ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId, const jet::Row& r) {
                      rows.push_back(r);
                      return true;
                  }).ok());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3][0], jet::Value::Long(8));
    EXPECT_EQ(rows[4][0], jet::Value::Long(9));
    EXPECT_EQ(rows[3][6], jet::Value::Text("neu"));
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
}

// Required columns appended through DAO to a table that holds rows, as the merge appends its
// language columns: the rows that were there keep Null in them. create rebuilds such a file from its
// export with those Nulls and with the columns still Required, the independent readers read it so,
// and a new row in the rebuilt file must still give the columns a value.
TEST(OvsJetWriteCommands, CreateKeepsTheNullsOfRequiredColumnsAppendedToRows) {
    using jet::dao::Variant;
    testlib::TempDir dir;
    const std::string source =
        testlib::DatabaseBuilder(dir.File("source.ovs"))
            .Table(testlib::NewTable("TidxTextFlags").AutoId("ID").Long("TextID").Text("L1031", 255))
            .Rows({{10, "a"}, {11, Variant()}})
            .Build();
    {
        jet::dao::DBEngine engine;
        jet::dao::Database db = engine.OpenDatabase(source);
        jet::dao::TableDef tdf = db.TableDefs("TidxTextFlags");
        tdf.GetFields().Append(tdf.CreateField("L1036", jet::dao::dbText, 255));
        jet::dao::Field text = tdf.GetFields()("L1036");
        text.SetAllowZeroLength(false);
        text.SetRequired(true);
        text.SetDefaultValue(Variant("0"));
        tdf.GetFields().Append(tdf.CreateField("F1036", jet::dao::dbLong));
        tdf.GetFields()("F1036").SetRequired(true);
        jet::dao::Recordset rs = db.OpenRecordset("TidxTextFlags");
        rs.AddNew();  // a row after the columns: it gives them values
        rs.Fields("TextID") = Variant(12);
        rs.Fields("L1036") = Variant("x");
        rs.Fields("F1036") = Variant(3);
        rs.Update();
    }
    std::string out;
    ASSERT_EQ(RunTool("export " + ShellQuote(source) + " > " + ShellQuote(dir.File("dump.json")), &out), 0)
        << out;
    const std::string made = dir.File("made.ovs");
    ASSERT_EQ(RunTool("create " + ShellQuote(made) + " " + ShellQuote(dir.File("dump.json")), &out), 0)
        << out;
    EXPECT_EQ(RunTool("diff " + ShellQuote(source) + " " + ShellQuote(made), &out), 0) << out;

    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), made, false).value();
        const jet::schema::TableDefinition& t = *db->Table("TidxTextFlags").value();
        ASSERT_EQ(t.columns.size(), 5u);
        EXPECT_EQ(t.columns[3].properties.required, true);
        EXPECT_EQ(t.columns[3].properties.allow_zero_length, false);
        EXPECT_EQ(t.columns[3].properties.default_value, "0");
        EXPECT_EQ(t.columns[4].properties.required, true);
        std::vector<jet::Row> rows;
        ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId, const jet::Row& r) {
                          rows.push_back(r);
                          return true;
                      }).ok());
        ASSERT_EQ(rows.size(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(rows[i][3].is_null()) << i;
            EXPECT_TRUE(rows[i][4].is_null()) << i;
        }
        EXPECT_EQ(rows[2][3], jet::Value::Text("x"));
        for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    }
    if (std::string missing = testlib::MissingMdbReader(); missing.empty()) {
        testlib::ReaderOutcome o = testlib::CompareWithMdbReader(made, dir.path());
        EXPECT_TRUE(o.agreed) << o.report;
    } else {
        std::cout << "mdb-reader check skipped: " << missing << "\n";
    }
    if (std::string missing = testlib::MissingMdbtools(); missing.empty()) {
        testlib::ReaderOutcome o = testlib::CompareWithMdbtools(made, dir.path(), "");
        EXPECT_TRUE(o.agreed) << o.report;
    } else {
        std::cout << "mdbtools check skipped: " << missing << "\n";
    }

    jet::dao::DBEngine engine;
    jet::dao::Database db = engine.OpenDatabase(made);
    jet::dao::Recordset rs = db.OpenRecordset("TidxTextFlags");
    rs.AddNew();
    rs.Fields("TextID") = Variant(13);
    rs.Fields("L1036") = Variant();
    rs.Fields("F1036") = Variant(1);
    EXPECT_EQ(testlib::ErrorOf([&] { rs.Update(); }), 3314);
    rs.Fields("L1036") = Variant("y");
    rs.Fields("F1036") = Variant();
    EXPECT_EQ(testlib::ErrorOf([&] { rs.Update(); }), 3314);
}

TEST(OvsJetWriteCommands, FailedCommandsLeaveTheFileAsItWas) {
    testlib::TempDir dir;
    WriteText(dir.File("dump.json"), kDump);
    const std::string file = dir.File("x.ovs");
    std::string out;
    ASSERT_EQ(RunTool("create " + ShellQuote(file) + " " + ShellQuote(dir.File("dump.json")), &out), 0)
        << out;
    const std::vector<uint8_t> before = testlib::ReadAll(file);
    struct Case {
        const char* rows;
        const char* why;
    };
    const Case cases[] = {
        {R"([{"Name": "Neu 1"}, {"Name": "ARIAL"}])",
         "the second row repeats a unique name (keys ignore case)"},
        {R"([{"Name": "Neu 2"}, {"Size": 3}])", "Null in the required Name"},
        {R"([{"Name": ""}])", "zero-length Name"},
        {R"([{"Name": "x", "Nope": 1}])", "unknown column"},
        {R"([{"Name": "x", "Size": "big"}])", "a string for a number"},
        {R"([{"Name": "x")", "not JSON"},
        {R"([{"Name": "x", "Changed": "2023-02-30T00:00:00"}])", "no 30 February (was stored as 2 March)"},
        {R"([{"Name": "x", "Changed": "2023-04-31T00:00:00"}])", "April has 30 days"},
        {R"([{"Name": "x", "Changed": "2023-02-29T00:00:00"}])", "2023 is no leap year"},
        {R"([{"Name": "x", "Changed": "0000-01-01T00:00:00"}])", "year 0, before Jet's calendar"},
        {R"([{"Name": "x", "Changed": "0099-12-31T00:00:00"}])", "year 99, before Jet's calendar"},
        // JSON is UTF-8; other bytes were stored as U+FFFD, or keyed as what they spelled.
        {"[{\"Name\": \"x\xC0\xA2y\"}]", "an overlong quote in an indexed column (its entry missed its row)"},
        {"[{\"Name\": \"x\", \"Note\": \"a\xC0\xC0"
         "b\"}]",
         "bytes that are not UTF-8"},
        {"[{\"Name\": \"x\", \"Note\": \"a\xE2\x82\"}]", "a UTF-8 sequence cut short"},
        {"[{\"Name\": \"x\", \"Note\": \"\xED\xA0\x80\"}]", "a surrogate written as UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteText(dir.File("rows.json"), c.rows);
        EXPECT_EQ(
            RunTool("import " + ShellQuote(file) + " TidxFonts " + ShellQuote(dir.File("rows.json")), &out),
            1)
            << out;
        EXPECT_EQ(testlib::ReadAll(file), before);
    }
    EXPECT_EQ(RunTool("add-column " + ShellQuote(file) + " TidxFonts Name --type text --size 20", &out), 1)
        << out;
    EXPECT_EQ(RunTool("add-column " + ShellQuote(file) + " NoTable X --type text", &out), 1) << out;
    EXPECT_EQ(RunTool("add-column " + ShellQuote(file) + " TidxFonts X --type text --size 300", &out), 2)
        << out;
    EXPECT_EQ(testlib::ReadAll(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + ".ovs-jet-new"));
}

TEST(OvsJetWriteCommands, AddColumnKeepsRowsAndStoresProperties) {
    testlib::TempDir dir;
    WriteText(dir.File("dump.json"), kDump);
    const std::string file = dir.File("x.ovs");
    std::string out;
    ASSERT_EQ(RunTool("create " + ShellQuote(file) + " " + ShellQuote(dir.File("dump.json")), &out), 0)
        << out;
    ASSERT_EQ(
        RunTool("add-column " + ShellQuote(file) +
                    " TidxFonts Deutsch --type text --size 255 --allow-zero-length true --required false"
                    " --default '\"\"'",
                &out),
        0)
        << out;
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, false).value();
    const jet::schema::TableDefinition& t = *db->Table("TidxFonts").value();
    ASSERT_EQ(t.columns.size(), 8u);
    EXPECT_EQ(t.columns[7].name, "Deutsch");
    EXPECT_EQ(t.columns[7].size(), 255);
    EXPECT_EQ(t.columns[7].properties.allow_zero_length, true);
    EXPECT_EQ(t.columns[7].properties.required, false);
    EXPECT_EQ(t.columns[7].properties.default_value, "\"\"");
    int rows = 0;
    ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId, const jet::Row& r) {
                      EXPECT_TRUE(r[7].is_null());
                      ++rows;
                      return true;
                  }).ok());
    EXPECT_EQ(rows, 3);
}

TEST(OvsJetWriteCommands, CheckFindsABrokenIndexEntry) {
    testlib::TempDir dir;
    WriteText(dir.File("dump.json"), kDump);
    const std::string file = dir.File("x.ovs");
    std::string out;
    ASSERT_EQ(RunTool("create " + ShellQuote(file) + " " + ShellQuote(dir.File("dump.json")), &out), 0)
        << out;
    ASSERT_EQ(RunTool("check " + ShellQuote(file), &out), 0) << out;
    // The Name index's root leaf: its first entry starts at 0x1E0. Its first key byte after the flag
    // is the first letter's sort code; change it so the entry no longer matches its row.
    uint32_t root = 0;
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, false).value();
        const jet::schema::TableDefinition& t = *db->Table("TidxFonts").value();
        for (const auto& l : t.logical_indexes) {
            if (l.name == "Name") root = t.real_indexes[l.real_index].root_page;
        }
    }
    ASSERT_NE(root, 0u);
    std::vector<uint8_t> bytes = testlib::ReadAll(file);
    ASSERT_EQ(bytes[root * 4096], 0x04) << "the root of a small index is a leaf";
    bytes[root * 4096 + 0x1E0 + 1] ^= 0x02;
    testlib::WriteAll(file, bytes);
    EXPECT_EQ(RunTool("check " + ShellQuote(file), &out), 1) << out;
    EXPECT_NE(out.find("Name"), std::string::npos) << out;
}

TEST(OvsJetWriteCommands, CorpusDumpsMakeEqualDatabases) {
    const std::string corpus = testlib::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    if (testlib::JetdumpCompare().empty()) GTEST_SKIP() << "tools/jetdump-compare not present";
    int agreed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().filename().string();
        // Its Cyrillic text sits in an indexed column: the engine refuses keys it has no sort codes for.
        if (name.find("UnicodeComp") != std::string::npos) continue;
        SCOPED_TRACE(name);
        testlib::TempDir dir;
        std::string out;
        ASSERT_EQ(
            RunTool("create " + ShellQuote(dir.File("made.ovs")) + " " + ShellQuote(entry.path().string()),
                    &out),
            0)
            << out;
        ASSERT_EQ(
            RunTool("export " + ShellQuote(dir.File("made.ovs")) + " > " + ShellQuote(dir.File("back.json")),
                    &out),
            0);
        EXPECT_EQ(
            testlib::RunShell("python3 " + ShellQuote(testlib::JetdumpCompare()) + " " +
                                  ShellQuote(entry.path().string()) + " " + ShellQuote(dir.File("back.json")),
                              &out),
            0)
            << out.substr(0, 2000);
        ++agreed;
    }
    EXPECT_GT(agreed, 10);
}

}  // namespace
