// The inspection tool's command line: exit statuses, where messages go, and what each command
// prints, on a file our writer makes (so the test needs no corpus). The commands run in process; the
// executable is started where what it adds is the point (the arguments as the host passes them, the
// standard streams).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "run_in_process.h"
#include "testlib/file_contents.h"
#include "testlib/ovs_jet_tool.h"
#include "testlib/temp_dir.h"
#include "testlib/test_paths.h"
#include "testlib/write_test_tables.h"

namespace {

using ovs_jet_test::Outcome;
using ovs_jet_test::RunInProcess;

void MakeFonts(const std::string& path) {
    jet::schema::TableDefinition def = jet::write_test::NewTable("TidxFonts")
                                           .AutoId("ID")
                                           .Column("Name", jet::ColumnType::kText, 200)
                                           .Properties({false, true, std::nullopt})
                                           .Index("Name", {1}, 0x81)
                                           .def();
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    ASSERT_TRUE((*db)->CreateTable(def).ok());
    auto t = (*db)->Table("TidxFonts");
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (const char* name : {"Tahoma", "Arial \"10\""}) {
        auto id = (*db)->NextAutoNumber(**t);
        ASSERT_TRUE(id.ok()) << id.status().ToString();
        auto row = (*db)->InsertRow(**t, {jet::Value::Long(*id), jet::Value::Text(name)});
        EXPECT_TRUE(row.ok()) << row.status().ToString();
    }
}

TEST(OvsJetTest, CommandsStatusesAndMessages) {
    testlib::TempDir dir;
    std::string file = dir.File("fonts.mdb");
    MakeFonts(file);
    std::string q = "'" + file + "'";
    const std::string native = "'" + std::filesystem::path(file).make_preferred().string() + "'";
    struct Case {
        std::string args;
        int status;
        const char* in_out;  // expected in stdout ("" = no expectation)
        const char* in_err;  // expected in stderr
    };
    const Case kCases[] = {
        {"--help", 0, "export FILE [--table NAME]... [--system]", ""},
        {"--version", 0, "ovs-jet 0.", ""},
        {"", 2, "", "no command given"},
        {"frobnicate " + q, 2, "", "unknown command 'frobnicate'"},
        {"tables", 2, "", "usage: ovs-jet tables"},
        {"export " + q + " --table", 2, "", "--table needs a table name"},
        {"export " + q + " --bogus", 2, "", "unknown option --bogus"},
        {"check " + q + " " + q, 2, "", "more than one FILE"},
        {"tables " + q, 0, "TidxFonts  2\n", ""},
        {"tables " + q + " --system", 0, "MSysObjects", ""},
        {"schema " + q + " tidxfonts", 0, "INDEX PrimaryKey (ID) PRIMARY KEY UNIQUE", ""},
        {"schema " + q, 0, "Name  TEXT(100) UnicodeCompression Required=Yes AllowZeroLength=No", ""},
        {"schema " + q + " Missing", 1, "", "no table named 'Missing'"},
        {"export " + q, 0, "[2,\"Arial \\\"10\\\"\"]", ""},  // rows in primary-key order, quotes escaped
        // "file" is the name alone, whatever separator the path has (on Windows "\\").
        {"export " + native, 0, "{\n  \"file\": \"fonts.mdb\",\n", ""},
        {"export " + q + " --table Missing", 1, "", "no table named 'Missing'"},
        {"check " + q, 0, ": no problems (", ""},
        {"export '" + dir.File("none.mdb") + "'", 1, "", "3024"},
        {"tables '" + dir.File("stdout.txt") + "'", 1, "", "3343 Unrecognized database format."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        Outcome o = RunInProcess(c.args, dir);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.out.find(c.in_out), std::string::npos) << o.out;
        EXPECT_NE(o.err.find(c.in_err), std::string::npos) << o.err;
    }
}

TEST(OvsJetTest, CheckPrintsOneLinePerProblemAndFails) {
    testlib::TempDir dir;
    std::string file = dir.File("fonts.mdb");
    MakeFonts(file);
    std::vector<uint8_t> bytes = testlib::ReadAll(file);
    {
        // Mark every page free in the global map (page 1 row 0): every page in use is then reported.
        size_t row = 4096 + (bytes[4096 + 14] | (bytes[4096 + 15] << 8));
        size_t end = 8192;
        for (size_t k = row + 5; k < end; ++k) bytes[k] = 0xFF;
        testlib::WriteAll(file, bytes);
    }
    Outcome o = RunInProcess("check '" + file + "'", dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("is marked free in the global map\n"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("problem(s)"), std::string::npos) << o.err;
}

// What check says beside problems: a cut-off file is one line and exit 1; a map pointer that names
// no page is a note, and index keys the engine cannot compute are said to be unchecked, both exit 0.
TEST(OvsJetTest, CheckTellsDamageFromNotesAndSaysWhatItCouldNotCheck) {
    testlib::TempDir dir;
    std::string file = dir.File("base.mdb");
    MakeFonts(file);
    uint32_t tdef = 0;
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, false).value();
        tdef = db->Table("TidxFonts").value()->tdef_page;
    }
    const std::vector<uint8_t> base = testlib::ReadAll(file);
    // The table's free-space map pointer (TDEF 0x3B), and the Name column's sort order: columns
    // follow the 12-byte counts of the table's two real indexes at 0x3F; Name is the second, its
    // sort order at byte 11 of its 25.
    const size_t free_map = tdef * 4096 + 0x3B, sort_order = tdef * 4096 + 0x3F + 2 * 12 + 25 + 11;
    struct Case {
        const char* why;
        std::function<void(std::vector<uint8_t>&)> change;
        int status;
        const char* line;  // the whole of stdout but the summary, in order
    };
    const Case cases[] = {
        {"cut to 8 pages", [](std::vector<uint8_t>& b) { b.resize(8 * 4096); }, 1, "the file is cut short"},
        {"a free-space map pointer 0xFFFFFF80",
         [&](std::vector<uint8_t>& b) {
             for (size_t k = 0; k < 4; ++k) b[free_map + k] = k == 0 ? 0x80 : 0xFF;
         },
         0, ""},  // the check reads no free-space maps: nothing to say
        {"a sort order the engine has no keys for", [&](std::vector<uint8_t>& b) { b[sort_order] = 0x77; }, 0,
         "not checked: table 'TidxFonts' index 'Name': the keys of 2 row(s) could not be computed"},
        {"an AutoNumber counter (TDEF 0x14) behind the highest ID",
         [&](std::vector<uint8_t>& b) { b[tdef * 4096 + 0x14] = 1; }, 0,
         "note: table 'TidxFonts': its AutoNumber counter 1 is behind its highest number 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> bytes = base;
        c.change(bytes);
        testlib::WriteAll(file, bytes);
        Outcome o = RunInProcess("check --quiet '" + file + "'", dir);
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
        EXPECT_EQ(o.out.rfind(c.line, 0), 0u) << o.out;
        EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), *c.line ? 1 : 0) << o.out;
    }
}

// A write command says what opening the file for writing found and settled: here an AutoNumber
// counter behind the highest ID, which the new row continues after.
TEST(OvsJetTest, WriteCommandsSayWhatTheySettled) {
    testlib::TempDir dir;
    std::string file = dir.File("fonts.mdb");
    MakeFonts(file);
    uint32_t tdef = 0;
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, false).value();
        tdef = db->Table("TidxFonts").value()->tdef_page;
    }
    std::vector<uint8_t> bytes = testlib::ReadAll(file);
    bytes[tdef * 4096 + 0x14] = 1;  // the counter (TDEF 0x14) behind the two IDs
    testlib::WriteAll(file, bytes);
    testlib::WriteText(dir.File("rows.json"), R"([{"Name": "Verdana"}])");
    Outcome o = RunInProcess("import '" + file + "' TidxFonts '" + dir.File("rows.json") + "'", dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("note: table 'TidxFonts': AutoNumber counter 1 was behind the highest number 2"),
              std::string::npos)
        << o.err;
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, false).value();
    std::vector<jet::Row> rows;
    ASSERT_TRUE(db->ScanRows(*db->Table("TidxFonts").value(), [&](jet::RowId, const jet::Row& r) {
                      rows.push_back(r);
                      return true;
                  }).ok());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (jet::Row{jet::Value::Long(3), jet::Value::Text("Verdana")}));
}

// The executable prints what the command line prints, to the same stream, with the same status: a
// success, a usage error of its own and of a command, a failure, and exports, the CSV one with a
// line break inside a value. Standard output is data and matches byte for byte (a text-mode stream
// would write "\r\r\n" there on Windows); standard error is for people, and Windows ends its lines
// with "\r\n".
TEST(OvsJetTest, TheExecutableGivesTheCommandLinesStatusesAndBytes) {
    testlib::TempDir dir;
    std::string file = dir.File("fonts.mdb");
    MakeFonts(file);
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, true).value();
        const jet::schema::TableDefinition& fonts = *db->Table("TidxFonts").value();
        auto id = db->NextAutoNumber(fonts).value();
        auto row = db->InsertRow(fonts, {jet::Value::Long(id), jet::Value::Text("Zeile 1\r\nZeile 2")});
        ASSERT_TRUE(row.ok()) << row.status().ToString();
    }
    const std::string q = "'" + file + "'";
    auto lines = [](std::string text) {
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    };
    for (const std::string& args :
         {std::string("--version"), std::string(""), "check " + q + " " + q, "schema " + q + " Missing",
          "export " + q, "tables " + q, "export " + q + " --csv --table TidxFonts"}) {
        SCOPED_TRACE(args);
        Outcome in_process = RunInProcess(args, dir);
        Outcome started = ovs_jet_test::RunTool(args, dir);
        EXPECT_EQ(started.status, in_process.status);
        EXPECT_EQ(started.out, in_process.out);
        EXPECT_EQ(lines(started.err), in_process.err);
    }
    EXPECT_NE(
        RunInProcess("export " + q + " --csv --table TidxFonts", dir).out.find("\"Zeile 1\r\nZeile 2\""),
        std::string::npos);
}

// A file name outside ASCII reaches the tool and the file whole (Windows: the wide command line,
// not the ANSI code page, which would make "Übung" into "Ãœbung").
TEST(OvsJetTest, AUnicodeFileNameReachesTheTool) {
    testlib::TempDir dir;
    std::string file = dir.File("Übung Straße.mdb");
    MakeFonts(file);
    Outcome o = ovs_jet_test::RunTool("tables '" + file + "'", dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "TidxFonts  2\n");
}

}  // namespace

namespace {

// export then create gives the dump back: Unicode compression off where the file has it off, and
// foreign-key indexes with their links (by the names of the table and index they refer to, and the
// link's cascades) on the Access-made files that have them; a dump of another reader, without
// "references", makes plain indexes and says so.
TEST(OvsJetTest, ExportThenCreateKeepsCompressionAndForeignKeys) {
    const std::string corpus = testlib::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    testlib::TempDir dir;
    for (const char* name : {"jackcess_indexTestV2000.mdb", "jackcess_test2V2000.mdb"}) {
        SCOPED_TRACE(name);
        Outcome dump = RunInProcess("export " + ovs_jet_test::Quoted(corpus + "/" + name), dir);
        ASSERT_EQ(dump.status, 0) << dump.err;
        testlib::WriteText(dir.File("dump.json"), dump.out);
        const std::string copy = dir.File(std::string("copy-") + name);
        Outcome created = RunInProcess(
            "create " + ovs_jet_test::Quoted(copy) + " " + ovs_jet_test::Quoted(dir.File("dump.json")), dir);
        ASSERT_EQ(created.status, 0) << created.err;
        EXPECT_EQ(created.out, "");
        Outcome again = RunInProcess("export " + ovs_jet_test::Quoted(copy), dir);
        ASSERT_EQ(again.status, 0) << again.err;
        auto body = [](std::string s) {
            return s.substr(s.find("\"tables\""));
        };  // file name and format differ
        EXPECT_EQ(body(again.out), body(dump.out));
        EXPECT_EQ(
            RunInProcess(
                "diff " + ovs_jet_test::Quoted(corpus + "/" + name) + " " + ovs_jet_test::Quoted(copy), dir)
                .status,
            0);
    }
    // What the dumps hold that made them keep it.
    const std::string index_test =
        RunInProcess("export " + ovs_jet_test::Quoted(corpus + "/jackcess_indexTestV2000.mdb"), dir).out;
    EXPECT_NE(index_test.find("\"references\": {\"table\": \"Table2\", \"index\": \".rC\""),
              std::string::npos);
    const std::string test2 =
        RunInProcess("export " + ovs_jet_test::Quoted(corpus + "/jackcess_test2V2000.mdb"), dir).out;
    EXPECT_NE(test2.find("\"unicodeCompression\": false"), std::string::npos);

    std::string plain = index_test;
    for (size_t at; (at = plain.find(", \"references\": {")) != std::string::npos;)
        plain.erase(at, plain.find('}', at) + 1 - at);
    testlib::WriteText(dir.File("plain.json"), plain);
    Outcome created = RunInProcess("create " + ovs_jet_test::Quoted(dir.File("plain.mdb")) + " " +
                                       ovs_jet_test::Quoted(dir.File("plain.json")),
                                   dir);
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("note: index Table1.Table2Table1: the dump names no table it refers to"),
              std::string::npos)
        << created.out;
}

}  // namespace
