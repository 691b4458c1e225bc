// ovs-jet diff against a second, independent comparison: a small Python program that reads both
// files' canonical dumps and works out by primary key which rows were added, removed and changed.
// The pair has a few thousand rows edited at pseudo-random places, Nulls and umlauts among them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testlib/engine/database_builder.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/ovs_jet_tool.h"

namespace {

using jet::ColumnType;
using jet::Value;

// Reads DUMP_A DUMP_B DIFF (all JSON) and exits 1, saying what differs, unless DIFF names exactly
// the rows and values the dumps differ in.
const char* kCrossCheck = R"(
import json, sys
a, b, diff = (json.load(open(p, encoding='utf-8')) for p in sys.argv[1:4])
def rows(dump):
    t = dump['tables'][0]
    names = [c['name'] for c in t['columns']]
    return names, {r[0]: dict(zip(names, r)) for r in t['rows']}
names_a, rows_a = rows(a)
names_b, rows_b = rows(b)
want_added = sorted(set(rows_b) - set(rows_a))
want_removed = sorted(set(rows_a) - set(rows_b))
want_changed = {}
for k in set(rows_a) & set(rows_b):
    cols = {c: (rows_a[k].get(c), rows_b[k].get(c)) for c in names_b + [n for n in names_a if n not in names_b]}
    cols = {c: list(v) for c, v in cols.items() if v[0] != v[1]}
    if cols: want_changed[k] = cols
t = diff['tables'][0]
got_added = [r['ID'] for r in t['rowsAdded']]
got_removed = [r['ID'] for r in t['rowsRemoved']]
got_changed = {r['key']['ID']: {c: [v['old'], v['new']] for c, v in r['values'].items()} for r in t['rowsChanged']}
ok = got_added == want_added and got_removed == want_removed and got_changed == want_changed
ok = ok and t['rowCountA'] == len(rows_a) and t['rowCountB'] == len(rows_b) and not diff['equal']
print(len(want_added), len(want_removed), len(want_changed))
if not ok:
    print('added', got_added[:10], want_added[:10])
    print('removed', got_removed[:10], want_removed[:10])
    print('changed', [(k, got_changed.get(k), want_changed.get(k)) for k in set(got_changed) ^ set(want_changed) or [
        k for k in want_changed if got_changed.get(k) != want_changed[k]]][:5])
    sys.exit(1)
)";

jet::schema::TableDefinition Texts(bool with_l1033) {
    auto t = testlib::NewTable("TidxTexts")
                 .Column("ID", ColumnType::kLong, 4)
                 .Index("PrimaryKey", {0}, 0x89, 1)
                 .Column("ParentID", ColumnType::kLong, 4)
                 .Column("Name", ColumnType::kText, 200)
                 .Column("L1031", ColumnType::kMemo)
                 .Column("Wert", ColumnType::kDouble, 8);
    if (with_l1033) t.Column("L1033", ColumnType::kText, 200);
    return t.def();
}

TEST(OvsJetDiffInterop, AgreesWithAnIndependentComparisonOfTheDumps) {
    std::string output;
    if (testlib::RunShell("command -v python3", &output) != 0) GTEST_SKIP() << "python3 is not installed";
    testlib::TempDir dir;
    std::vector<jet::Row> rows_a, rows_b;
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    const char* kTexts[] = {"Übertemperatur", "Druck \"hoch\"", "", "Füllstand, niedrig", "Zeile\nzwei"};
    for (int32_t id = 1; id <= 3000; ++id) {
        jet::Row a = {Value::Long(id), Value::Long(id / 40), Value::Text("Text_" + std::to_string(id)),
                      id % 9 == 0 ? Value() : Value::Text(kTexts[id % 5]), Value::Double(id / 7.0)};
        jet::Row b = a;
        b.push_back(id % 4 == 0 ? Value::Text("English " + std::to_string(id)) : Value());
        switch (next(40)) {
            case 0:  // removed in B
                rows_a.push_back(a);
                continue;
            case 1:
                b[3] = Value();
                break;
            case 2:
                b[2] = Value::Text("text_" + std::to_string(id));  // only the case differs: a change
                break;
            case 3:
                b[4] = Value::Double(id / 7.0 + 1e-9);
                break;
            case 4:
                b[3] = Value::Text(kTexts[(id + 1) % 5]);
                break;
        }
        rows_a.push_back(a);
        rows_b.push_back(b);
    }
    for (int32_t id = 3001; id <= 3060; ++id)
        rows_b.push_back(
            {Value::Long(id), Value::Long(1), Value::Text("neu"), Value(), Value::Double(0), Value()});
    std::string a = dir.File("a.mdb"), b = dir.File("b.mdb");
    testlib::MakeDatabase(a, {{Texts(false), rows_a}});
    testlib::MakeDatabase(b, {{Texts(true), rows_b}});

    using testlib::ShellQuote;
    std::string tool = ShellQuote(testlib::BuiltProgram("ovs-jet"));
    std::string dump_a = dir.File("a.json"), dump_b = dir.File("b.json"), diff = dir.File("diff.json");
    ASSERT_EQ(testlib::RunShell(tool + " export " + ShellQuote(a) + " > " + ShellQuote(dump_a), &output), 0)
        << output;
    ASSERT_EQ(testlib::RunShell(tool + " export " + ShellQuote(b) + " > " + ShellQuote(dump_b), &output), 0)
        << output;
    ASSERT_EQ(
        testlib::RunShell(
            tool + " diff --json " + ShellQuote(a) + " " + ShellQuote(b) + " > " + ShellQuote(diff), &output),
        1)
        << output;
    std::string script = dir.File("cross_check.py");
    std::ofstream(script) << kCrossCheck;
    int rc = testlib::RunShell("python3 " + ShellQuote(script) + " " + ShellQuote(dump_a) + " " +
                                   ShellQuote(dump_b) + " " + ShellQuote(diff),
                               &output);
    EXPECT_EQ(rc, 0) << output;
    std::cout << "added, removed, changed: " << output;
}

}  // namespace
