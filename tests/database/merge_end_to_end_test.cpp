// tests/database/merge_end_to_end_test.cpp
// A generated client/server pair merged by the driver, both ways. The expected single database is
// worked out here from the two inputs by the merge rule, independently of the module: trees are
// read from the fixture rows by walking parent links, not by queries.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "support/MResourceTable.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/merge_env.h"

namespace {

using namespace testlib;

using jet::Value;
using testlib::FixtureRow;
using testlib::FixtureTable;

// Works byte by byte; the cast to unsigned char is needed because tolower is undefined for
// negative values. In the default C locale only ASCII letters change, so keys that differ in the
// case of an umlaut stay different.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<FixtureRow> RowsOf(const FixtureTable& table) {
    std::vector<FixtureRow> rows;
    for (const auto& values : table.rows) {
        FixtureRow row;
        // Values are matched to columns by position, so each fixture row must hold a value for
        // every column of the definition.
        for (size_t i = 0; i < table.definition.columns.size(); ++i)
            row[table.definition.columns[i].name] = values[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

// A missing column reads as Null. A text that only the server has carries no L1036 entry, for
// instance, so Null is what is expected in that column after the merge.
Value Get(const FixtureRow& row, const std::string& column) {
    auto it = row.find(column);
    return it == row.end() ? Value() : it->second;
}
// Null as empty text: how a text value travels through the merge's text record.
Value AsWritten(const Value& value) { return value.is_null() ? Value::Text("") : value; }

// One kind's tree: texts and text-less groups by lower-cased path below the root.
struct Tree {
    std::map<std::string, FixtureRow> texts;
    // Groups that hold no text directly, even if they have child groups. Merge uses them to decide
    // which client texts are not added.
    std::set<std::string> group_entries;
    std::set<std::string> groups;  // every group below the root
};

// Indexes groups and texts by parent ID, then walks down from the roots with an explicit stack.
// The same function reads both inputs and the merged result, and since its keys are paths, rows
// can be matched although their IDs differ between databases.
Tree ReadTree(const std::vector<FixtureRow>& groups, const std::vector<FixtureRow>& texts, bool system) {
    Tree tree;
    std::map<int64_t, std::vector<const FixtureRow*>> children;
    std::map<int64_t, std::vector<const FixtureRow*>> held;
    for (const auto& g : groups) children[Get(g, "ParentID").integer()].push_back(&g);
    for (const auto& t : texts) held[Get(t, "ParentID").integer()].push_back(&t);
    const int64_t root_type = system ? -100 : 0;
    // (group, path below the root; "" for a root)
    std::vector<std::pair<const FixtureRow*, std::string>> todo;
    // Roots have parent 0 and the type of the wanted kind. If several match, their contents share
    // one tree; if none does, the tree is empty.
    for (const FixtureRow* g : children[0]) {
        if (Get(*g, "Type").integer() == root_type) todo.emplace_back(g, "");
    }
    while (!todo.empty()) {
        // Copied, not bound by reference: the entry is popped on the next line, and pushing
        // children may move the stack's storage.
        auto [group, path] = todo.back();
        todo.pop_back();
        const int64_t id = Get(*group, "ID").integer();
        for (const FixtureRow* child : children[id]) {
            // A user tree follows only groups of type 0, so a child of another type is left out
            // with everything below it. A system tree follows children of any type.
            if (!system && Get(*child, "Type").integer() != 0) continue;
            const std::string name = Get(*child, "Name").text();
            todo.emplace_back(child, path.empty() ? name : path + kSeparator + name);
        }
        // An empty path stands for a root, so the walk relies on the groups directly below a root
        // having names.
        const bool root = path.empty();
        if (!root) tree.groups.insert(Lower(path));
        if (held[id].empty()) {
            if (!root) tree.group_entries.insert(Lower(path));
            continue;
        }
        for (const FixtureRow* text : held[id]) {
            const std::string name = Get(*text, "Name").text();
            // A text at the root is keyed by its name alone, one further down by its group path,
            // the separator and its name. The row is copied, so the tree does not depend on the
            // vectors passed in.
            tree.texts[Lower(root ? name : path + kSeparator + name)] = *text;
        }
    }
    return tree;
}

struct Expected {
    std::map<std::string, FixtureRow> texts[2];  // system, user
    std::set<std::string> groups[2];
    // Counts every row of the group table, roots and both kinds together, unlike the two sets
    // above.
    size_t group_rows = 0;
    std::map<std::string, FixtureRow> fonts, classes;  // by lower-cased name
    std::map<int64_t, FixtureRow> flags;               // by TextID
};

const char* const kTextColumns[] = {"ParamNames", "Description", "L1031", "L1033", "L1036"};

// Starts from the server's data and lays the client's over it. With keep_client the client wins
// where both have an item; otherwise the server's values stay and only the new language is filled
// in.
Expected Merge(const testlib::GeneratedPair& pair, bool keep_client) {
    Expected expected;
    // Tables are taken by position, the same in both fixtures: 3 groups, 4 texts, 5 fonts, 6 font
    // classes, 7 text flags. A change of that order has to be followed here and in the test body.
    auto s_groups = RowsOf(pair.server.Tables()[3]);
    auto s_texts = RowsOf(pair.server.Tables()[4]);
    auto c_groups = RowsOf(pair.client.Tables()[3]);
    auto c_texts = RowsOf(pair.client.Tables()[4]);
    expected.group_rows = s_groups.size();
    for (int kind = 0; kind < 2; ++kind) {
        Tree server = ReadTree(s_groups, s_texts, kind == 0);
        Tree client = ReadTree(c_groups, c_texts, kind == 0);
        auto& texts = expected.texts[kind];
        texts = server.texts;
        auto& groups = expected.groups[kind];
        groups = server.groups;
        for (const auto& [key, c] : client.texts) {
            auto found = texts.find(key);
            if (found != texts.end()) {
                FixtureRow& row = found->second;
                if (keep_client) {
                    // L1033 is not in the list, so the server's value stays. A Null from the
                    // client still overwrites: a Null Description replaces a filled one with empty
                    // text.
                    for (const char* column : {"ParamNames", "Description", "L1031", "L1036"})
                        row[column] = AsWritten(Get(c, column));
                } else {
                    row["L1036"] = AsWritten(Get(c, "L1036"));  // the one language the server lacked
                }
            } else if (!server.group_entries.count(key)) {
                // Reached only if no text-less server group has the same path. If the server has a
                // group "a" without texts of its own, a client text "a" is not expected in the
                // result.
                FixtureRow row;
                for (const char* column : {"ParamNames", "Description", "L1031", "L1036"})
                    row[column] = AsWritten(Get(c, column));
                // A marker, not a value: ExpectRows skips the column, because the rule says
                // nothing about it for a new row.
                row["L1033"] = Value::Text("<not written>");
                texts[key] = row;
                // Every group of its path exists afterwards.
                for (size_t at = key.find(kSeparator); at != std::string::npos;
                     at = key.find(kSeparator, at + 1)) {
                    // For a text "c" in group "b" of group "a", the loop visits "a" and then "a"
                    // with "b", but not the text itself. Only a path new to the set adds a row, so
                    // texts sharing a group count it once. Client groups that lead to no added
                    // text are not expected at all.
                    if (groups.insert(key.substr(0, at)).second) ++expected.group_rows;
                }
            }
        }
    }
    // Flat tables: fonts overwrite or stay, font classes and text flags always edited.
    auto merge_flat = [&](const FixtureTable& s_table, const FixtureTable& c_table, auto key_of, auto& out,
                          bool edit_always, bool null_as_zero) {
        for (const auto& row : RowsOf(s_table)) out[key_of(row)] = row;
        for (const auto& c : RowsOf(c_table)) {
            auto found = out.find(key_of(c));
            if (found == out.end()) {
                FixtureRow row = c;
                // The client's ID is not expected to carry over. Nulls stay Null in a new row; the
                // change to zero further down applies only to rows that both sides have.
                row.erase("ID");
                row["L1033"] = Value::Text("<not written>");
                out[key_of(c)] = row;
                continue;
            }
            FixtureRow& row = found->second;
            // With server data kept, an existing font stays wholly as it is, while font classes
            // and text flags go on to receive the new language.
            if (!keep_client && !edit_always) continue;
            for (const auto& [column, value] : c) {
                if (column == "ID") continue;
                if (!keep_client && column != "L1036") continue;
                // For font classes a Null becomes a zero of the column's type: a Null L1036 is
                // expected as the text "0", a Null FontID as the number 0.
                row[column] = value.is_null() && null_as_zero
                                  ? (column[0] == 'L' ? Value::Text("0") : Value::Long(0))
                                  : value;
            }
        }
    };
    auto by_name = [](const FixtureRow& row) { return Lower(Get(row, "Name").text()); };
    auto by_text_id = [](const FixtureRow& row) { return Get(row, "TextID").integer(); };
    merge_flat(pair.server.Tables()[5], pair.client.Tables()[5], by_name, expected.fonts, false, false);
    merge_flat(pair.server.Tables()[6], pair.client.Tables()[6], by_name, expected.classes, true, true);
    merge_flat(pair.server.Tables()[7], pair.client.Tables()[7], by_text_id, expected.flags, true, false);
    return expected;
}

// Compares actual rows with expected ones column by column; "<not written>" is not compared.
template <typename Key>
void ExpectRows(const std::map<Key, FixtureRow>& expected, const std::map<Key, FixtureRow>& actual,
                const std::vector<std::string>& columns) {
    // The loop below visits expected rows only, so this count is what reveals a surplus row.
    EXPECT_EQ(actual.size(), expected.size());
    // Missing rows and wrong values share this counter, which limits the messages to five per
    // call; by then the test has already failed.
    size_t shown = 0;
    for (const auto& [key, want] : expected) {
        auto got = actual.find(key);
        if (got == actual.end()) {
            if (shown++ < 5) ADD_FAILURE() << "missing " << key;
            continue;
        }
        for (const std::string& column : columns) {
            const Value w = Get(want, column);
            if (w == Value::Text("<not written>")) continue;
            if (Get(got->second, column) != w && shown++ < 5) {
                ADD_FAILURE() << key << " " << column << ": " << TextOf(Get(got->second, column))
                              << " != " << TextOf(w);
            }
        }
    }
}

// A table as lines of tab-joined values (Null and "" alike, as mdbtools prints them), sorted.
std::vector<std::string> Lines(const std::vector<FixtureRow>& rows, const std::vector<std::string>& columns) {
    // Sorted so that a reader may return the rows in any order. CommandLines sorts the same way,
    // and both must stay alike for the comparison to work.
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) line += '\t';
            const Value v = Get(row, columns[i]);
            line += v.is_null() ? "" : TextOf(v);
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Returns no lines if the command cannot be started, and does not look at its exit status; a
// failure shows as a difference from the expected rows. A line break inside a value would split it
// here but not in Lines, so the compared values must have none.
std::vector<std::string> CommandLines(const std::string& command) {
    std::vector<std::string> lines;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return lines;
    // All output is collected before it is split, so a line that crosses the end of the buffer
    // stays whole.
    std::string all;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) all.append(buffer, n);
    std::stringstream in(all);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class StatusForm : public platform::ui::Form {
 public:
    StatusForm() : platform::ui::Form("FCentral") {}
    platform::ui::Label lblInfo{*this, "lblInfo"};
    platform::ui::ProgressBar pgs{*this, "pgs"};
};

// The parameter is keep_client: true lets the client's data win, false the server's.
class EndToEndTest : public MergeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndToEndTest, GeneratedPairMergesByTheRule) {
    const bool keep_client = GetParam();
    testlib::GeneratedPair pair = testlib::GeneratePair(600);
    ASSERT_TRUE(Write(pair.server, pair.client));
    // Taken after both files are written and before the merge, to show that the client database is
    // only read.
    const auto client_before = testlib::FileBytes(ClientFile());
    MResourceTable::FillMessageTable();
    StatusForm form;

    ASSERT_TRUE(MAccessDatabase::CopyClientDatabaseData(form, testlib::WindowsPath(dir_.path()), "Single",
                                                        testlib::WindowsPath(dir_.path()), "Client", "",
                                                        "Plant", keep_client));

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    EXPECT_EQ(testlib::FileBytes(ClientFile()), client_before) << "the client database must not change";
    EXPECT_EQ(testlib::CheckDatabase(SingleFile()), std::vector<std::string>{});
    // Worked out from the fixtures in memory, so neither the merge nor the files on disk can
    // influence it.
    Expected expected = Merge(pair, keep_client);

    auto groups = testlib::ReadTable(SingleFile(), "TidxGroups");
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "system texts" : "user texts");
        Tree actual = ReadTree(groups, texts, kind == 0);
        ExpectRows(expected.texts[kind], actual.texts,
                   std::vector<std::string>(std::begin(kTextColumns), std::end(kTextColumns)));
        EXPECT_EQ(actual.groups, expected.groups[kind]);
    }
    // The sets above would hide two groups with the same path; the row count does not.
    EXPECT_EQ(groups.size(), expected.group_rows);
    for (const auto& g : groups) {
        // Relies on the server's group IDs running from 1 without gaps: with 40 server rows, ID 41
        // is the first one checked as added by the merge.
        if (Get(g, "ID").integer() <= static_cast<int64_t>(pair.server.Tables()[3].rows.size())) continue;
        EXPECT_EQ(Get(g, "Delete"), Value::Integer(1));
        EXPECT_EQ(Get(g, "Rename"), Value::Integer(1));
        EXPECT_EQ(Get(g, "Parameter"), Value::Integer(0));
    }
    auto keyed = [](const std::vector<FixtureRow>& rows, auto key_of) {
        // The call inside decltype only names the key type and is never run, so an empty table is
        // fine.
        std::map<decltype(key_of(rows[0])), FixtureRow> out;
        for (const auto& row : rows) out[key_of(row)] = row;
        return out;
    };
    auto by_name = [](const FixtureRow& row) { return Lower(Get(row, "Name").text()); };
    ExpectRows(expected.fonts, keyed(testlib::ReadTable(SingleFile(), "TidxFonts"), by_name),
               {"Name", "FaceName", "Size", "Bold"});
    ExpectRows(expected.classes, keyed(testlib::ReadTable(SingleFile(), "TidxFontClasses"), by_name),
               {"Name", "FontID", "L1031", "L1033", "L1036"});
    ExpectRows(expected.flags,
               keyed(testlib::ReadTable(SingleFile(), "TidxTextFlags"),
                     [](const FixtureRow& row) { return Get(row, "TextID").integer(); }),
               {"TextID", "Flags", "L1031", "L1033", "L1036"});

    // Languages and settings.
    auto languages = testlib::ReadTable(SingleFile(), "TcfgLanguages");
    // The server's two languages come first and the client's 1036 is added as the third row. The
    // size is asserted because the row is then read by index.
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(Get(languages[2], "LCID"), Value::Long(1036));
    EXPECT_EQ(Get(languages[2], "KBLayout"), Value::Text("fr"));
    EXPECT_EQ(Get(languages[2], "Font"), Value::Text("Tahoma"));
    auto settings = testlib::ReadTable(SingleFile(), "TcfgSystem");
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(Get(settings[0], "Value"), Value::Text("Single"));
    EXPECT_EQ(Get(settings[1], "Value"), Value::Text("Single"));
    // The setting's entry and the formula's ProgID below must get the same new prefix, or they
    // would no longer match.
    EXPECT_EQ(Get(settings[2], "Entry"), Value::Text("Single_Formula.Regler"));
    EXPECT_EQ(Get(testlib::ReadTable(SingleFile(), "TvbfFormulas")[0], "ProgID"),
              Value::Text("Single_Formula.Regler"));

    // Independent readers see exactly the rows the engine reads back. They are Linux programs: the
    // Windows build's run under Wine compares nothing here (the Linux build's run does).
#ifdef _WIN32
    GTEST_SKIP() << "the independent readers (mdbtools, mdb-reader) are Linux programs: the Linux build "
                    "compares the merged tables with them (a limit of the Windows build)";
#endif
    const std::string reader = testlib::SourceDir() + "/tools/interop/node_modules/mdb-reader";
    // Asks the shell whether mdb-export can be found; the status is 0 only if it can.
    const bool have_mdbtools = std::system("command -v mdb-export >/dev/null 2>&1") == 0;
    const bool have_reader = std::filesystem::is_directory(reader);
    for (const char* table : {"TcfgLanguages", "TcfgSystem", "TvbfFormulas", "TidxGroups", "TidxTexts",
                              "TidxFonts", "TidxFontClasses", "TidxTextFlags"}) {
        SCOPED_TRACE(table);
        // Taken from the merged file, so that our lines have the columns in the order in which the
        // readers print them.
        const auto columns = testlib::ColumnNames(SingleFile(), table);
        const auto ours = Lines(testlib::ReadTable(SingleFile(), table), columns);
        if (have_mdbtools) {
            // No header and no quotes, with a real tab between values, which is the form Lines
            // produces.
            EXPECT_EQ(CommandLines("mdb-export -H -Q -d '\t' '" + SingleFile() + "' " + table), ours)
                << "mdbtools";
        }
        if (have_reader) {
            // The script goes to the shell inside double quotes, so it may use single quotes only
            // and no dollar sign or backtick. With "node -e" the first argument after the script
            // is argv[1]. Null prints as empty text, as in Lines.
            const std::string script =
                "import('" + reader +
                "/lib/node/index.js').then(m=>{const R=m.default;"
                "const t=new R(require('fs').readFileSync(process.argv[1])).getTable(process.argv[2]);"
                "const c=t.getColumnNames();for(const r of t.getData())"
                "console.log(c.map(n=>r[n]==null?'':String(r[n])).join('\\t'));})";
            EXPECT_EQ(CommandLines("node -e \"" + script + "\" '" + SingleFile() + "' " + table), ours)
                << "mdb-reader";
        }
    }
    // Comes last, so that whichever reader is installed has already been compared.
    if (!have_mdbtools || !have_reader)
        GTEST_SKIP() << "mdbtools or mdb-reader not installed (tools/install-deps.sh)";
}

// Gives the two runs readable names in place of an index.
INSTANTIATE_TEST_SUITE_P(Precedence, EndToEndTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ClientDataKept" : "ServerDataKept"; });

}  // namespace
