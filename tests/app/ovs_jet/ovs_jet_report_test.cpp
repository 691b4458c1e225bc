// What the inspection tool shows a person: the verdict of check, row counts, the schema listing and
// CSV, compared with the exact text, on files our writer makes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "jet/engine/database_file.h"
#include "run_in_process.h"
#include "testlib/file_contents.h"
#include "testlib/ovs_jet_tool.h"
#include "testlib/write_test_tables.h"

namespace {

using jet::ColumnType;
using jet::Value;
using ovs_jet_test::MakeDatabase;
using ovs_jet_test::Quoted;
using ovs_jet_test::RunInProcess;

// 2024-02-29 13:45:10 as days since 1899-12-30.
constexpr double kLeapDayAfternoon = 45351.0 + (13 * 3600 + 45 * 60 + 10) / 86400.0;

ovs_jet_test::TableFixture Texts(bool name_index = false) {
    using jet::write_test::NewTable;
    auto table = NewTable("TidxTexts")
                     .Column("ID", ColumnType::kLong, 4)
                     .Index("PrimaryKey", {0}, 0x89, 1)
                     .Column("Name", ColumnType::kText, 100)
                     .Properties({true, std::nullopt, std::string("")})
                     .Column("Wert, alt", ColumnType::kDouble, 8);
    if (name_index) table.Index("Name", {1});
    return {table.def(),
            {{Value::Long(2), Value::Text("Füllstand"), Value::Double(0.1)},
             {Value::Long(1), Value::Text("Übertemperatur"), Value()}}};
}

TEST(OvsJetReportTest, TablesCheckAndSchemaForPeopleAndScripts) {
    testlib::TempDir dir;
    std::string file = dir.File("texts.mdb");
    auto empty = Texts();
    empty.def.name = "TcfgLeer";
    empty.rows.clear();
    MakeDatabase(file, {Texts(), empty});
    std::string q = Quoted(file);
    struct Case {
        std::string args;
        std::string out;  // the whole of stdout
    };
    const Case kCases[] = {
        // counts right-aligned after the longest name; the empty table shows 0, not nothing
        {"tables " + q, "TcfgLeer   0\nTidxTexts  2\n"},
        {"tables " + q + " --names-only", "TcfgLeer\nTidxTexts\n"},
        {"check --quiet " + q, ""},
        // a column name with a comma is quoted in the header; rows go out in key order
        {"export " + q + " --csv --table TidxTexts",
         "ID,Name,\"Wert, alt\"\n1,\"Übertemperatur\",\n2,\"Füllstand\",0.1\n"},
        // an empty default expression is shown as an empty text, not as a cut-off line
        {"schema " + q + " TidxTexts",
         "TABLE TidxTexts\n  ID  LONG\n  Name  TEXT(50) UnicodeCompression AllowZeroLength=Yes "
         "DefaultValue=\"\"\n"
         "  Wert, alt  DOUBLE\n  INDEX PrimaryKey (ID) PRIMARY KEY UNIQUE REQUIRED\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        auto o = RunInProcess(c.args, dir);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
}

// The counts on check's line, as numbers: {tables, rows, indexes}.
std::array<long, 3> CheckedCounts(const std::string& file, const testlib::TempDir& dir) {
    auto o = RunInProcess("check " + Quoted(file), dir);
    EXPECT_EQ(o.status, 0) << o.err;
    std::array<long, 3> n{-1, -1, -1};
    std::string expected_start = "ovs-jet check: " + file + ": no problems (";
    EXPECT_EQ(o.out.rfind(expected_start, 0), 0u) << o.out;
    EXPECT_EQ(std::sscanf(o.out.c_str() + expected_start.size(),
                          "%ld tables, %ld rows, %ld indexes checked)\n", &n[0], &n[1], &n[2]),
              3)
        << o.out;
    return n;
}

TEST(OvsJetReportTest, CheckSaysWhatItWalked) {
    testlib::TempDir dir;
    std::string plain = dir.File("plain.mdb"), indexed = dir.File("indexed.mdb");
    MakeDatabase(plain, {Texts()});
    MakeDatabase(indexed, {Texts(true)});

    // Tables and rows are every table's, system tables included: what tables --system lists.
    auto counts = CheckedCounts(plain, dir);
    auto listed = RunInProcess("tables --system " + Quoted(plain), dir);
    long tables = 0, rows = 0;
    for (size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1) {
        ++tables;
        rows += std::stol(listed.out.substr(listed.out.rfind(' ', end) + 1, end));
    }
    EXPECT_EQ(counts[0], tables);
    EXPECT_EQ(counts[1], rows);
    EXPECT_GE(rows, 2);
    // One index more is one index more checked.
    auto more = CheckedCounts(indexed, dir);
    EXPECT_EQ(more[0], counts[0]);
    EXPECT_EQ(more[1], counts[1]);
    EXPECT_EQ(more[2], counts[2] + 1);
}

TEST(OvsJetReportTest, CsvQuotesTextAndKeepsNullApartFromEmpty) {
    testlib::TempDir dir;
    std::string file = dir.File("kinds.mdb");
    using jet::write_test::NewTable;
    auto def = NewTable("Kinds")
                   .Column("ID", ColumnType::kLong, 4)
                   .Index("PrimaryKey", {0}, 0x89, 1)
                   .Column("Text", ColumnType::kText, 100)
                   .Column("Memo", ColumnType::kMemo)
                   .Column("Wann", ColumnType::kDateTime, 8)
                   .Column("Preis", ColumnType::kCurrency, 8)
                   .Column("An", ColumnType::kBoolean, 1)
                   .Column("Bytes", ColumnType::kBinary, 8)
                   .Column("G", ColumnType::kGuid, 16)
                   .Column("Wert", ColumnType::kSingle, 4)
                   .def();
    std::array<uint8_t, 16> guid{0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12,
                                 0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    MakeDatabase(
        file,
        {{def,
          {
              // rows go out in key order whatever order they were added in
              {Value::Long(3), Value(), Value(), Value(), Value(), Value::Boolean(false), Value(), Value(),
               Value()},
              {Value::Long(1), Value::Text("Grüße, \"Welt\""), Value::Text("Zeile 1\r\nZeile 2"),
               Value::DateTime(kLeapDayAfternoon), Value::Currency(-123400), Value::Boolean(true),
               Value::Binary({0x00, 0xFF, 0x10}), Value::Guid(guid), Value::Single(0.1f)},
              {Value::Long(2), Value::Text(""), Value::Text(""), Value::DateTime(45351.0 + 0.25 / 86400),
               Value::Currency(0), Value::Boolean(false), Value::Binary({}), Value(), Value::Single(-2.5f)},
          }}});
    auto o = RunInProcess("export " + Quoted(file) + " --csv --table kinds", dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(
        o.out,
        "ID,Text,Memo,Wann,Preis,An,Bytes,G,Wert\n"
        "1,\"Grüße, \"\"Welt\"\"\",\"Zeile 1\r\nZeile 2\",\"2024-02-29 13:45:10\",-12.3400,1,\"00FF10\","
        "\"{12345678-1234-1234-1234-123456789ABC}\",0.1\n"
        "2,\"\",\"\",\"2024-02-29 00:00:00.250\",0.0000,0,\"\",,-2.5\n"
        "3,,,,,0,,,\n");

    struct Usage {
        const char* args;
        const char* in_err;
    };
    const Usage kUsage[] = {
        {" --csv", "give exactly one --table"},  // CSV has room for one table only
        {" --csv --table Kinds --table Kinds", "give exactly one --table"},
    };
    for (const Usage& u : kUsage) {
        SCOPED_TRACE(u.args);
        auto bad = RunInProcess("export " + Quoted(file) + u.args, dir);
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find(u.in_err), std::string::npos) << bad.err;
    }
}

// A table whose definition page is damaged: the other tables are still listed, the damaged one is
// named, and no command reports success (diff says 2, not "they differ").
TEST(OvsJetReportTest, ADamagedTableIsNamedAndFailsTheCommand) {
    testlib::TempDir dir;
    std::string file = dir.File("damaged.mdb"), sound = dir.File("sound.mdb");
    auto other = Texts();
    other.def.name = "TcfgLeer";
    MakeDatabase(file, {Texts(), other});
    MakeDatabase(sound, {Texts(), other});
    uint32_t tdef_page = 0;
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, false);
        ASSERT_TRUE(db.ok());
        auto t = (*db)->Table("TidxTexts");
        ASSERT_TRUE(t.ok());
        tdef_page = (*t)->tdef_page;
    }
    std::vector<uint8_t> bytes = testlib::ReadAll(file);
    bytes[size_t{tdef_page} * 4096] = 0x00;  // no longer a table definition page
    testlib::WriteAll(file, bytes);

    auto tables = RunInProcess("tables " + Quoted(file), dir);
    EXPECT_EQ(tables.status, 1);
    EXPECT_EQ(tables.out, "TcfgLeer   2\nTidxTexts  ?\n");
    EXPECT_NE(tables.err.find("table TidxTexts: 3343"), std::string::npos) << tables.err;
    struct Case {
        std::string args;
        int status;
        std::string in_err;
    };
    const Case kCases[] = {
        // which of the two files is damaged matters to the reader
        {"diff " + Quoted(sound) + " " + Quoted(file), 2,
         "3343 Unrecognized database format. (" + file + ": table TidxTexts: "},
        {"export " + Quoted(file) + " --csv --table TidxTexts", 1, "3343"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        auto o = RunInProcess(c.args, dir);
        EXPECT_EQ(o.status, c.status) << o.out;
        EXPECT_NE(o.err.find(c.in_err), std::string::npos) << o.err;
    }
}

// Every command in the overview comes with one example that calls that very command.
TEST(OvsJetReportTest, HelpShowsAnExamplePerCommand) {
    testlib::TempDir dir;
    auto o = RunInProcess("--help", dir);
    ASSERT_EQ(o.status, 0);
    std::vector<std::string> commands, examples;
    for (size_t at = 0, end; (end = o.out.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = o.out.substr(at, end - at);
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (line.rfind("      e.g. ovs-jet ", 0) == 0) {
            examples.push_back(line.substr(19, line.find(' ', 19) - 19));
        }
    }
    EXPECT_GE(commands.size(), 8u) << o.out;
    EXPECT_EQ(examples, commands) << o.out;
    auto one = RunInProcess("diff --help", dir);
    EXPECT_EQ(one.status, 0);
    EXPECT_NE(one.out.find("\ne.g. ovs-jet diff "), std::string::npos) << one.out;
}

}  // namespace
