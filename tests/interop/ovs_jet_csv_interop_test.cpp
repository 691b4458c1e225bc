// Our CSV read by others: next to what mdb-export prints for the same table with ISO dates, byte for
// byte the same wherever mdbtools reads the values right (it cannot tell a zero-length text from
// Null, cuts binary at a zero byte and drops milliseconds, so the table holds none of those); and
// every table of the Access-made corpus, read back by Python's csv module, gives the values of the
// canonical dump, control characters, quotes and line breaks in text included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testlib/engine/database_builder.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/ovs_jet_tool.h"

namespace {

using jet::ColumnType;
using jet::Value;

TEST(OvsJetCsvInterop, SameTextAsMdbExport) {
    std::string output;
    if (testlib::RunShell("command -v mdb-export", &output) != 0)
        GTEST_SKIP() << "mdbtools (mdb-export) is not installed";
    testlib::TempDir dir;
    std::string file = dir.File("texts.mdb");
    auto def = testlib::NewTable("TidxTexts")
                   .Column("ID", ColumnType::kLong, 4)
                   .Index("PrimaryKey", {0}, 0x89, 1)
                   .Column("Name", ColumnType::kText, 200)
                   .Column("Text", ColumnType::kMemo)
                   .Column("Changed", ColumnType::kDateTime, 8)
                   .Column("Price", ColumnType::kCurrency, 8)
                   .Column("Level", ColumnType::kDouble, 8)
                   .Column("Active", ColumnType::kBoolean, 1)
                   .Column("Kind", ColumnType::kInteger, 2)
                   .def();
    const char* kTexts[] = {"Übertemperatur im Kessel @1@", "Druck \"hoch\", sofort prüfen",
                            "Zeile 1\r\nZeile 2",           "Störung, quittieren",
                            "'; DROP TABLE x; --",          "Füllstand"};
    std::vector<jet::Row> rows;
    for (int32_t i = 1; i <= 300; ++i) {  // enough rows for several data pages
        const char* text = kTexts[i % 6];
        rows.push_back(
            {Value::Long(i), Value::Text("Text_" + std::to_string(i) + (i % 7 == 0 ? " äöüß" : "")),
             i % 5 == 0 ? Value() : Value::Text(text), Value::DateTime(36526.0 + i * 1.375),
             Value::Currency(i * 12345 - 900000), Value::Double(i / 8.0 - 3), Value::Boolean(i % 2 == 0),
             i % 3 == 0 ? Value() : Value::Integer(static_cast<int16_t>(-i))});
    }
    testlib::MakeDatabase(file, {{def, rows}});

    std::string ours = dir.File("ours.csv"), theirs = dir.File("mdb-export.csv");
    using testlib::ShellQuote;
    ASSERT_EQ(testlib::RunShell(ShellQuote(testlib::BuiltProgram("ovs-jet")) + " export " + ShellQuote(file) +
                                    " --csv --table TidxTexts > " + ShellQuote(ours),
                                &output),
              0)
        << output;
    ASSERT_EQ(testlib::RunShell("mdb-export -T '%Y-%m-%d %H:%M:%S' " + ShellQuote(file) + " TidxTexts > " +
                                    ShellQuote(theirs),
                                &output),
              0)
        << output;
    EXPECT_EQ(testlib::RunShell("cmp " + ShellQuote(ours) + " " + ShellQuote(theirs), &output), 0) << output;
    auto bytes = testlib::ReadAll(ours);
    EXPECT_GT(bytes.size(), 300u * 40);
}

// Reads DUMP.json and one CSV per table (DIR/NAME.csv) and exits 1, naming the first field that does
// not read back as the dump's value.
const char* kReadBack = R"(
import csv, json, sys
dump = json.load(open(sys.argv[1], encoding='utf-8'))
fields = 0
for t in dump['tables']:
    with open(sys.argv[2] + '/' + t['name'] + '.csv', encoding='utf-8', newline='') as f:
        lines = list(csv.reader(f))
    names = [c['name'] for c in t['columns']]
    types = [c['type'] for c in t['columns']]
    assert lines[0] == names, (t['name'], lines[0])
    assert len(lines) == len(t['rows']) + 1, (t['name'], len(lines))
    for row, line in zip(t['rows'], lines[1:]):
        for v, text, kind, name in zip(row, line, types, names):
            if v is None: want = ''
            elif kind == 'BOOLEAN': want = '1' if v else '0'
            elif kind in ('BINARY', 'OLE'): want = v.upper()
            elif kind == 'SHORT_DATE_TIME' and isinstance(v, str): want = v.replace('T', ' ')
            elif kind in ('FLOAT', 'DOUBLE') and not isinstance(v, str): want = v; text = float(text)
            else: want = str(v)
            assert text == want, (t['name'], name, text, want)
            fields += 1
print(fields, 'fields read back')
)";

TEST(OvsJetCsvInterop, CorpusTablesReadBackAsTheirValues) {
    std::string corpus = testlib::CorpusDir(), output;
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    if (testlib::RunShell("command -v python3", &output) != 0) GTEST_SKIP() << "python3 is not installed";
    using testlib::ShellQuote;
    std::string tool = ShellQuote(testlib::BuiltProgram("ovs-jet"));
    testlib::TempDir dir;
    std::string script = dir.File("read_back.py");
    std::ofstream(script) << kReadBack;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".mdb") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        std::string file = ShellQuote(entry.path().string()), dump = dir.File("dump.json");
        std::string tables = dir.File(entry.path().stem().string());
        std::filesystem::create_directories(tables);
        ASSERT_EQ(testlib::RunShell(tool + " export " + file + " > " + ShellQuote(dump), &output), 0)
            << output;
        ASSERT_EQ(testlib::RunShell(tool + " tables --names-only " + file, &output), 0) << output;
        std::string names = output;
        for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string name = names.substr(at, end - at);
            ASSERT_EQ(testlib::RunShell(tool + " export " + file + " --csv --table " + ShellQuote(name) +
                                            " > " + ShellQuote(tables + "/" + name + ".csv"),
                                        &output),
                      0)
                << output;
        }
        EXPECT_EQ(
            testlib::RunShell(
                "python3 " + ShellQuote(script) + " " + ShellQuote(dump) + " " + ShellQuote(tables), &output),
            0)
            << output;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
