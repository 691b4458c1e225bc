// tests/database/merge_texts_test.cpp
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "support/run_counts.h"
#include "support/run_log.h"
#include "testlib/product/merge_env.h"
#include "testlib/product/merge_fixtures.h"

namespace {

using namespace testlib;

using jet::Value;
using testlib::FixtureRow;
using testlib::ProjectFixture;

// Merges the client's user texts and system texts into the single database and checks the groups
// and texts that result. A text is identified by its path of group names below its root, compared
// without regard to case: a text found there is updated in place, one not found is added together
// with the groups its path lacks. The user pass can hold table reads that the system pass then
// uses, so the two share state and their order matters. The parameterized tests run under both
// data precedences; the others cover collisions, failed writes, missing or multiple roots and
// single text records. Rows are read back after Close.
std::vector<FixtureRow> RowsWhere(const std::vector<FixtureRow>& rows, const std::string& column,
                                  const Value& value) {
    std::vector<FixtureRow> found;
    for (const auto& row : rows) {
        if (row.at(column) == value) found.push_back(row);
    }
    return found;
}

// The one row with that parent and name; fails the test when there is not exactly one.
FixtureRow One(const std::vector<FixtureRow>& rows, int32_t parent_id, const std::string& name) {
    // All matches are collected, not just the first, so that a duplicate is noticed as well as a
    // missing row.
    std::vector<FixtureRow> found;
    for (const auto& row : rows) {
        if (row.at("ParentID") == Value::Long(parent_id) && row.at("Name") == Value::Text(name))
            found.push_back(row);
    }
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a row. The test therefore goes on after a failure, with an empty row if nothing was
    // found.
    EXPECT_EQ(found.size(), 1u) << "rows named " << name << " below " << parent_id;
    return found.empty() ? FixtureRow{} : found[0];
}

// Accepts the empty row that One returns on failure. The value -999 then serves as a parent ID
// that no row is expected to have, so a nested lookup fails with a message instead of throwing on
// a missing column.
int32_t IdOf(const FixtureRow& row) {
    return row.empty() ? -999 : static_cast<int32_t>(row.at("ID").integer());
}

class TextMergeTest : public MergeTest, public ::testing::WithParamInterface<bool> {
 protected:
    // True when the client's values win for texts both sides hold; it drives both the opening and
    // the expectations.
    bool KeepClient() const { return GetParam(); }
};

// Each fixture entry stands for one rule of the merge, and the two trees are filled so that they
// could be confused if paths were not kept apart by root. System and user texts go through
// separate passes over the same two tables.
TEST_P(TextMergeTest, BothTreesMergeByPathBelowTheirRoots) {
    ProjectFixture server({1031});
    const int32_t s_root = server.SystemRoot("Systemtexte");
    const int32_t s_alarms = server.Group(s_root, "Alarme", 5);
    const int32_t s_motor = server.Text(s_alarms, "Motor", Value::Text("p"), Value::Text("server d"),
                                        {{1031, Value::Text("Motor s")}});
    server.Group(s_root, "Leer", 0);  // a group without texts
    server.Text(s_root, "Nur Server", Value(), Value(), {{1031, Value::Text("bleibt")}});
    const int32_t s_user = server.UserRoot("Benutzertexte");
    const int32_t s_plant = server.Group(s_user, "Anlage", 0);
    const int32_t s_start = server.Text(s_plant, "Start", Value(), Value(), {{1031, Value::Text("Start s")}});

    ProjectFixture client({1031, 1033});
    const int32_t c_root = client.SystemRoot("System");  // root names never take part in matching
    // The type 7 differs from the server's 5, and the name differs in case. The group is still the
    // same one, since "Motor" is found below it.
    const int32_t c_alarms = client.Group(c_root, "ALARME", 7);
    client.Text(c_alarms, "motor", Value(), Value::Text("client d"),
                {{1031, Value::Text("Motor c")}, {1033, Value::Text("Motor e")}});
    const int32_t c_new = client.Group(c_alarms, "Neu", 9);
    // The types 9 and 11 differ on purpose, to show which of them a newly created chain of groups
    // receives.
    const int32_t c_deep = client.Group(c_new, "Tief", 11);
    client.Text(c_deep, "Pumpe", Value::Text("n"), Value(),
                {{1031, Value::Text("Pumpe c")}, {1033, Value()}});
    client.Text(c_root, "Direkt", Value(), Value(), {{1031, Value::Text("direkt")}});
    client.Group(c_root, "Nur Gruppe", 4);  // no text anywhere below: not created
    const int32_t c_quote = client.Group(c_root, "O'Brien", 2);
    client.Text(c_quote, "Zitat", Value(), Value(), {{1031, Value::Text("q")}});
    client.Text(c_root, "LEER", Value(), Value(), {{1031, Value::Text("leer")}});  // a group in the single
    const int32_t c_user = client.UserRoot("Benutzer");
    const int32_t c_plant = client.Group(c_user, "anlage", 0);
    client.Text(c_plant, "START", Value::Text("cp"), Value(),
                {{1031, Value::Text("Start c")}, {1033, Value::Text("Start e")}});
    const int32_t c_typed = client.Group(c_user, "Typ3", 3);  // user groups of another type are ignored
    client.Text(c_typed, "Ignoriert", Value(), Value(), {{1031, Value::Text("x")}});
    // Shares its name with the new system group "Neu", but belongs directly below the user root.
    client.Text(c_user, "Neu", Value(), Value(), {{1031, Value::Text("neu")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(KeepClient());

    // The user pass runs before the system pass. What it holds of the text tables can serve the
    // second call.
    EXPECT_TRUE(MAccessDatabase::AddClientUserTextsToSingle());
    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto groups = testlib::ReadTable(SingleFile(), "TidxGroups");
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");

    // An existing text keeps its row, name and group.
    FixtureRow motor = One(texts, s_alarms, "Motor");
    // The same ID proves that the row was edited and not replaced by a new one.
    EXPECT_EQ(IdOf(motor), s_motor);
    EXPECT_EQ(motor.at("L1033"), Value::Text("Motor e"));
    if (KeepClient()) {
        EXPECT_EQ(motor.at("ParamNames"), Value::Text(""));  // the client's Null as empty text
        EXPECT_EQ(motor.at("Description"), Value::Text("client d"));
        EXPECT_EQ(motor.at("L1031"), Value::Text("Motor c"));
    } else {
        EXPECT_EQ(motor.at("ParamNames"), Value::Text("p"));
        EXPECT_EQ(motor.at("Description"), Value::Text("server d"));
        EXPECT_EQ(motor.at("L1031"), Value::Text("Motor s"));
    }
    FixtureRow start = One(texts, s_plant, "Start");
    EXPECT_EQ(IdOf(start), s_start);
    // The language is new to the single database, so the client's text is taken under both
    // precedences, while L1031 on the next line follows the choice.
    EXPECT_EQ(start.at("L1033"), Value::Text("Start e"));
    EXPECT_EQ(start.at("L1031"), Value::Text(KeepClient() ? "Start c" : "Start s"));

    // Missing groups of a path are created from the top down, with the type of the client group
    // that holds the text and the flags of a new group.
    FixtureRow neu = One(groups, s_alarms, "Neu");
    // Looking for "Tief" below the ID of "Neu" checks the nesting as well as the name.
    FixtureRow tief = One(groups, IdOf(neu), "Tief");
    for (const FixtureRow* group : {&neu, &tief}) {
        // Both groups have type 11, that of "Tief", which holds the text. The client's own type 9
        // for "Neu" is not carried over.
        EXPECT_EQ(group->at("Type"), Value::Integer(11));
        EXPECT_EQ(group->at("Delete"), Value::Integer(1));
        EXPECT_EQ(group->at("Rename"), Value::Integer(1));
        EXPECT_EQ(group->at("Parameter"), Value::Integer(0));
    }
    // A new text takes all the client's values whatever the choice; Null languages as empty text.
    FixtureRow pumpe = One(texts, IdOf(tief), "Pumpe");
    EXPECT_EQ(pumpe.at("ParamNames"), Value::Text("n"));
    EXPECT_EQ(pumpe.at("Description"), Value::Text(""));
    EXPECT_EQ(pumpe.at("L1031"), Value::Text("Pumpe c"));
    EXPECT_EQ(pumpe.at("L1033"), Value::Text(""));
    // The returned row is not needed; One itself fails the test unless exactly one such text
    // exists.
    One(texts, s_root, "Direkt");
    FixtureRow quote = One(groups, s_root, "O'Brien");
    EXPECT_EQ(quote.at("Type"), Value::Integer(2));
    One(texts, IdOf(quote), "Zitat");
    EXPECT_TRUE(RowsWhere(groups, "Name", Value::Text("Nur Gruppe")).empty());
    // A client text whose path is a text-less group of the single database is neither added nor changed.
    EXPECT_TRUE(RowsWhere(texts, "Name", Value::Text("LEER")).empty());
    // User texts: a new text below the user root; other types ignored.
    FixtureRow user_new = One(texts, s_user, "Neu");
    EXPECT_EQ(user_new.at("L1031"), Value::Text("neu"));
    EXPECT_TRUE(RowsWhere(groups, "Name", Value::Text("Typ3")).empty());
    EXPECT_TRUE(RowsWhere(texts, "Name", Value::Text("Ignoriert")).empty());
    // Nothing of the server is lost.
    One(texts, s_root, "Nur Server");
    EXPECT_EQ(texts.size(), 3u + 4u);   // Motor, Nur Server, Start + Pumpe, Direkt, Zitat, Neu
    EXPECT_EQ(groups.size(), 5u + 3u);  // + Neu, Tief, O'Brien
    EXPECT_EQ(testlib::CheckDatabase(SingleFile()), std::vector<std::string>{});
}

// Merging the same client into its own result must find everything by path. The first merge adds
// group "G" and text "B" and meets "A"; the second has nothing left to add and writes no different
// values.
TEST_P(TextMergeTest, ASecondMergeOfThePairAddsNothing) {
    ProjectFixture server({1031});
    const int32_t s_root = server.SystemRoot();
    server.Text(s_root, "A", Value(), Value(), {{1031, Value::Text("a")}});
    ProjectFixture client({1031, 1033});
    const int32_t c_root = client.SystemRoot();
    const int32_t c_group = client.Group(c_root, "G", 1);
    client.Text(c_group, "B", Value(), Value(), {{1031, Value::Text("b")}, {1033, Value::Text("bb")}});
    client.Text(c_root, "A", Value(), Value(), {{1031, Value::Text("a2")}, {1033, Value::Text("aa")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(KeepClient());
    MAccessDatabase::AddClientSystemTextsToSingle();
    Close();
    const auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    const auto groups = testlib::ReadTable(SingleFile(), "TidxGroups");
    // L1033 is already in the single database this time, so the second merge starts from a state
    // where no language is new.
    OpenWithLanguages(KeepClient());
    MAccessDatabase::AddClientSystemTextsToSingle();
    Close();
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    // Whole tables are compared, so a changed ID, value or row order fails just like an extra row.
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxTexts"), texts);
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxGroups"), groups);
    EXPECT_EQ(texts.size(), 2u);
}

// What the two passes of a run leave: both tables, the boxes and the report's entries.
struct PassesResult {
    std::vector<FixtureRow> groups, texts;
    std::vector<std::string> boxes, changes;
    // The defaulted comparison goes member by member and the vectors compare in order, so two runs
    // are equal only if rows, boxes and changes also come in the same sequence.
    bool operator==(const PassesResult&) const = default;
};

TEST_P(TextMergeTest, TheSecondPassSeesWhatAReadOfItsOwnWouldGive) {
    // The user pass runs first and holds the second pass's share of both text tables; the second
    // pass must end as it does when it reads the tables itself after the first. Without a user root
    // in the single database the user pass walks from the top level, so a client user path that
    // starts with the system root's name puts texts and groups below the system root.
    struct Case {
        const char* name;
        // Fills two fresh fixtures by reference. It is called once for each of the two runs, so it
        // must build the same content every time.
        std::function<void(ProjectFixture& server, ProjectFixture& client)> fill;
        const char* once;  // a text, or a group, that must be in the single database once
    };
    // clang-format off
    const std::vector<Case> cases{
        {"the user pass adds a text to a group the system pass reads",
         [](ProjectFixture& server, ProjectFixture& client) {
             // There is no user root here, so the client's user path "systemTEXTE", "X" leads into
             // the server's system root. The system pass then has to find that "X" for its own
             // "x", although it was added after the tables were read.
             server.Text(server.SystemRoot("Systemtexte"), "A", Value(), Value(), {{1031, Value::Text("a")}});
             client.Text(client.Group(client.UserRoot(), "systemTEXTE", 0), "X", Value(), Value(),
                         {{1031, Value::Text("x user")}});
             client.Text(client.SystemRoot(), "x", Value(), Value::Text("d"), {{1031, Value::Text("x system")}});
         }, "X"},
        {"the user pass adds a group below one the system pass reads",
         [](ProjectFixture& server, ProjectFixture& client) {
             // As above, but a whole group "Neu" with text "Y" is created below the system root.
             // The system pass must find both through "NEU" and "y", so held groups have to be
             // kept up to date as well as held texts.
             server.Text(server.SystemRoot("Systemtexte"), "A", Value(), Value(), {{1031, Value::Text("a")}});
             const int32_t c_user = client.Group(client.UserRoot(), "Systemtexte", 0);
             client.Text(client.Group(c_user, "Neu", 0), "Y", Value(), Value(), {{1031, Value::Text("y user")}});
             client.Text(client.Group(client.SystemRoot(), "NEU", 4), "y", Value(), Value(),
                         {{1031, Value::Text("y system")}});
         }, "Y"},
        {"names that differ only in case in one group, the first in order counts",
         [](ProjectFixture& server, ProjectFixture& client) {
             const int32_t s_group = server.Group(server.SystemRoot(), "G", 1);
             // Three spellings of one name in one group, in a fixed order. The client's "aBC" can
             // match just one of them, and held data must choose the same one as a fresh read.
             server.Text(s_group, "abc", Value(), Value(), {{1031, Value::Text("first")}});
             server.Text(s_group, "ABC", Value(), Value(), {{1031, Value::Text("second")}});
             server.Text(s_group, "Abc", Value(), Value(), {{1031, Value::Text("third")}});
             server.Text(server.UserRoot(), "U", Value(), Value(), {{1031, Value::Text("u")}});
             const int32_t c_group = client.Group(client.SystemRoot(), "g", 2);
             client.Text(c_group, "aBC", Value(), Value(), {{1031, Value::Text("client")}});
             // The same collision on the client's side, here for system texts and further down
             // with "V" and "v" for user texts.
             client.Text(c_group, "Dup", Value(), Value(), {{1031, Value::Text("dup 1")}});
             client.Text(c_group, "DUP", Value(), Value(), {{1031, Value::Text("dup 2")}});
             const int32_t c_user = client.UserRoot();
             client.Text(c_user, "u", Value(), Value(), {{1031, Value::Text("u2")}});
             client.Text(c_user, "V", Value(), Value(), {{1031, Value::Text("v")}});
             client.Text(c_user, "v", Value(), Value(), {{1031, Value::Text("v2")}});
         }, "abc"},
        {"a generated pair", [](ProjectFixture& server, ProjectFixture& client) {
             // A larger generated pair covers combinations the small cases do not name. The move
             // assignments replace the two fixtures the caller passed in.
             testlib::GeneratedPair pair = testlib::GeneratePair(400);
             server = std::move(pair.server);
             client = std::move(pair.client);
         }, "SGruppe0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Performs one complete merge from scratch and returns what it left. Module state and both
        // files are removed first, so that the second run cannot profit from anything the first
        // one held or wrote.
        auto run = [&](bool bReadAgain) {
            MAccessDatabase::ResetModuleState();
            std::filesystem::remove(SingleFile());
            std::filesystem::remove(ClientFile());
            ProjectFixture server({1031}), client({1031, 1033});
            c.fill(server, client);
            // EXPECT instead of ASSERT, because the lambda returns a value.
            EXPECT_TRUE(Write(server, client));
            ui_.ClearBoxes();
            // Boxes and counts collect across runs and would otherwise bring the first run's
            // entries into the second result.
            support::ClearCounts();
            OpenWithLanguages(KeepClient());
            MAccessDatabase::AddClientUserTextsToSingle();
            // The only difference between the two runs: dropping the held reads makes the system
            // pass read the tables itself.
            if (bReadAgain) MAccessDatabase::ForgetHeldTextReads();
            MAccessDatabase::AddClientSystemTextsToSingle();
            Close();
            PassesResult result{testlib::ReadTable(SingleFile(), "TidxGroups"),
                                testlib::ReadTable(SingleFile(), "TidxTexts"),
                                {},
                                {}};
            // Boxes are recorded for comparison and not required to be empty, since the case with
            // colliding names may report errors. What matters is that both runs report the same.
            for (const auto& box : ui_.boxes()) result.boxes.push_back(box.title + ": " + box.text);
            // Key and new value are copied into a string of their own, so the first result stays
            // intact when the next run clears the counts.
            support::ForEachChange([&](const support::EntryChange& change) {
                result.changes.push_back(std::string(change.sKey) + " " + std::string(change.sAfter));
            });
            return result;
        };
        const PassesResult held = run(false);
        const PassesResult read = run(true);
        // The run with a fresh read is the reference; the held data may save work but must not
        // change the outcome.
        EXPECT_EQ(held, read);
        // Equality alone would also hold if both runs were wrong in the same way, for instance by
        // adding nothing or adding twice. Texts and groups are summed because the name may belong
        // to either.
        EXPECT_EQ(RowsWhere(held.texts, "Name", Value::Text(c.once)).size() +
                      RowsWhere(held.groups, "Name", Value::Text(c.once)).size(),
                  1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Precedence, TextMergeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ClientDataKept" : "ServerDataKept"; });

using TextMergeFaultTest = MergeTest;

// Names that differ only in case give the same key, and both sides have such a pair: "Anna" and
// "ANNA" on the server, "Hupe" and "HUPE" on the client. The second entry of a pair is reported
// and skipped, reading goes on with the next, and the pass still returns true.
TEST_F(TextMergeFaultTest, ACollisionSkipsOnlyTheCollidingEntry) {
    ProjectFixture server({1031});
    const int32_t s_root = server.SystemRoot();
    const int32_t s_group = server.Group(s_root, "Alarme", 0);
    server.Text(s_group, "Anna", Value(), Value(), {{1031, Value::Text("1")}});
    server.Text(s_group, "ANNA", Value(), Value(), {{1031, Value::Text("2")}});
    server.Text(s_group, "Zeta", Value(), Value(), {{1031, Value::Text("server")}});
    // A further group after the collision shows that reading also continues beyond the group in
    // which it happened.
    const int32_t s_later = server.Group(s_root, "Zuletzt", 0);
    server.Text(s_later, "Z", Value(), Value(), {{1031, Value::Text("server")}});
    ProjectFixture client({1031});
    const int32_t c_root = client.SystemRoot();
    const int32_t c_group = client.Group(c_root, "Alarme", 0);
    client.Text(c_group, "Hupe", Value(), Value(), {{1031, Value::Text("h1")}});
    client.Text(c_group, "HUPE", Value(), Value(), {{1031, Value::Text("h2")}});
    client.Text(c_group, "Zeta", Value(), Value(), {{1031, Value::Text("client")}});
    const int32_t c_later = client.Group(c_root, "Zuletzt", 0);
    client.Text(c_later, "Z", Value(), Value(), {{1031, Value::Text("client")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);

    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();

    // One report per collision, on the client and on the single side.
    ASSERT_EQ(BoxTitles(), (std::vector<std::string>{"ReadAllSystemTexts", "ReadAllSystemTexts"})) << Boxes();
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    // The entries after the collision were read on both sides: edited, not added a second time.
    auto zeta = RowsWhere(texts, "Name", Value::Text("Zeta"));
    ASSERT_EQ(zeta.size(), 1u);
    EXPECT_EQ(zeta[0].at("L1031"), Value::Text("client"));
    auto z = RowsWhere(texts, "Name", Value::Text("Z"));
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].at("L1031"), Value::Text("client"));
    // Of the two colliding client texts the first read is added.
    size_t hupe = 0;
    // Counts both spellings, since each true comparison adds 1. A total of 2 would mean that the
    // skipped text was added too.
    for (const auto& row : texts)
        hupe += row.at("ParentID") == Value::Long(s_group) &&
                (row.at("Name") == Value::Text("Hupe") || row.at("Name") == Value::Text("HUPE"));
    EXPECT_EQ(hupe, 1u);
    // Four server texts plus one "Hupe"; "Zeta" and "Z" are edited in place.
    EXPECT_EQ(texts.size(), 5u);
}

TEST_F(TextMergeFaultTest, ATextWhoseGroupCouldNotBeCreatedIsNotAdded) {
    ProjectFixture server({1031});
    // The single database's group names hold fewer characters than the client's.
    server.Table("TidxGroups")
        .definition.columns[static_cast<size_t>(server.Table("TidxGroups").Column("Name"))]
        .length = 20;
    server.Text(server.SystemRoot("Sys"), "Da", Value(), Value(), {{1031, Value::Text("s")}});
    ProjectFixture client({1031});
    const int32_t c_root = client.SystemRoot();
    const int32_t c_long = client.Group(c_root, "Eine sehr lange Gruppe", 0);
    const int32_t c_inner = client.Group(c_long, "Innen", 0);
    client.Text(c_inner, "Verloren", Value(), Value(), {{1031, Value::Text("x")}});
    const int32_t c_short = client.Group(c_root, "Kurz", 0);
    client.Text(c_short, "Da", Value(), Value(), {{1031, Value::Text("y")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);

    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();

    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"AddSystemTextGroup"}) << Boxes();
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    auto groups = testlib::ReadTable(SingleFile(), "TidxGroups");
    // Neither the text nor the rest of its path went anywhere else; the next key was merged.
    EXPECT_TRUE(RowsWhere(texts, "Name", Value::Text("Verloren")).empty());
    EXPECT_TRUE(RowsWhere(groups, "Name", Value::Text("Innen")).empty());
    FixtureRow kurz = One(groups, 1, "Kurz");
    One(texts, IdOf(kurz), "Da");
}

// The names of the groups above a row and its own, from the top: "Systemtexte/Alarme/Motor".
std::string Chain(const std::vector<FixtureRow>& groups, const FixtureRow& row) {
    std::string chain = row.at("Name").text();
    int64_t parent = row.at("ParentID").integer();
    for (int guard = 0; parent != 0 && guard < 100; ++guard) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const FixtureRow& g) { return g.at("ID").integer() == parent; });
        if (it == groups.end()) return "<no group " + std::to_string(parent) + ">/" + chain;
        chain = it->at("Name").text() + "/" + chain;
        parent = it->at("ParentID").integer();
    }
    return chain;
}

// A server project that has no texts yet: its single database has nothing to match, and every
// text of the client is added to it.
struct EmptySingle {
    const char* name;
    bool roots;        // the two root groups
    bool group_entry;  // a system group without texts, which the client has too
    bool orphan_text;  // a text below no group (TidxTexts not empty, TidxGroups empty)
};

void PrintTo(const EmptySingle& c, std::ostream* os) { *os << c.name; }

class EmptySingleTest : public MergeTest, public ::testing::WithParamInterface<EmptySingle> {};

TEST_P(EmptySingleTest, EveryClientTextIsAdded) {
    const EmptySingle& c = GetParam();
    ProjectFixture server({1031});
    if (c.roots) {
        const int32_t s_root = server.SystemRoot();
        server.UserRoot();
        if (c.group_entry) server.Group(s_root, "Leer", 0);
    }
    if (c.orphan_text) server.Text(77, "Waise", Value(), Value(), {{1031, Value::Text("w")}});
    ProjectFixture client({1031});
    const int32_t c_root = client.SystemRoot();
    client.Text(c_root, "Eins", Value(), Value(), {{1031, Value::Text("1")}});
    client.Text(client.Group(c_root, "Alarme", 5), "Motor", Value(), Value(), {{1031, Value::Text("m")}});
    client.Group(c_root, "Leer", 0);
    client.Text(client.Group(client.UserRoot(), "Anlage", 0), "Start", Value(), Value(),
                {{1031, Value::Text("s")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);

    EXPECT_TRUE(MAccessDatabase::AddClientUserTextsToSingle());
    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto groups = testlib::ReadTable(SingleFile(), "TidxGroups");
    std::vector<std::string> chains;
    for (const FixtureRow& text : testlib::ReadTable(SingleFile(), "TidxTexts")) {
        if (text.at("Name").text() != "Waise") chains.push_back(Chain(groups, text));
    }
    std::sort(chains.begin(), chains.end());
    // Without root groups the paths start at the top level.
    const std::vector<std::string> want =
        c.roots ? std::vector<std::string>{"Benutzertexte/Anlage/Start", "Systemtexte/Alarme/Motor",
                                           "Systemtexte/Eins"}
                : std::vector<std::string>{"Alarme/Motor", "Anlage/Start", "Eins"};
    EXPECT_EQ(chains, want);
    // A group without texts is not created, and one the single database has stays as it is.
    EXPECT_EQ(RowsWhere(groups, "Name", Value::Text("Leer")).size(), c.group_entry ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(ServerWithoutTexts, EmptySingleTest,
                         ::testing::Values(EmptySingle{"RootsOnly", true, false, false},
                                           EmptySingle{"AGroupWithoutTextsBothHave", true, true, false},
                                           EmptySingle{"NoGroupsATextBelowNone", false, false, true},
                                           EmptySingle{"NeitherGroupsNorTexts", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextMergeFaultTest, AClientTextWithoutANameInItsRootIsLeftOutWithAWarning) {
    ProjectFixture server({1031});
    const int32_t s_root = server.SystemRoot();
    server.Text(s_root, "Da", Value(), Value(), {{1031, Value::Text("s")}});
    server.UserRoot();
    ProjectFixture client({1031});
    const int32_t c_root = client.SystemRoot();
    const int32_t c_nameless = client.Text(c_root, "", Value(), Value(), {{1031, Value::Text("ohne")}});
    // Below a group the path still names the group: the text is created there with its empty name.
    const int32_t c_group = client.Group(c_root, "G", 0);
    client.Text(c_group, "", Value(), Value(), {{1031, Value::Text("in G")}});
    client.Text(c_root, "Danach", Value(), Value(), {{1031, Value::Text("d")}});
    ASSERT_TRUE(Write(server, client));
    support::BeginRun();
    OpenWithLanguages(true);

    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();

    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    ASSERT_EQ(support::RunNotes().size(), 1u);
    const support::RunNote& note = support::RunNotes()[0];
    EXPECT_EQ(note.severity, support::Severity::kWarning);
    EXPECT_EQ(note.sProcedure, "AddNewSystemText");
    EXPECT_EQ(note.sText, "Text ohne Namen nicht übernommen (Client-ID " + std::to_string(c_nameless) + ")");
    EXPECT_EQ(note.sConcerns, "TidxTexts (Systemtexte)");
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    EXPECT_TRUE(RowsWhere(texts, "L1031", Value::Text("ohne")).empty());
    One(texts, s_root, "Danach");
    One(texts, IdOf(One(testlib::ReadTable(SingleFile(), "TidxGroups"), s_root, "G")), "");
    EXPECT_EQ(texts.size(), 3u);
}

// With no system root to start from, the path is created from the top level, so "Oben" gets the
// parent ID 0. Its type -100 is copied from the client group holding the text.
TEST_F(TextMergeFaultTest, WithoutARootGroupNewTextsGoToTheTopLevel) {
    ProjectFixture server({1031});
    // A user-text root only: no system root.
    server.Text(server.UserRoot(), "U", Value(), Value(), {{1031, Value::Text("u")}});
    ProjectFixture client({1031});
    const int32_t c_root = client.SystemRoot();
    const int32_t c_group = client.Group(c_root, "Oben", -100);
    client.Text(c_group, "T", Value(), Value(), {{1031, Value::Text("t")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    FixtureRow oben = One(testlib::ReadTable(SingleFile(), "TidxGroups"), 0, "Oben");
    EXPECT_EQ(oben.at("Type"), Value::Integer(-100));
    One(testlib::ReadTable(SingleFile(), "TidxTexts"), IdOf(oben), "T");
}

// The root is searched again for each text, so a group added during the pass can change where
// later ones go. "T" creates "Oben" at the top level; from then on that group is the root, and the
// path "Oben", "T2" leads to a second "Oben" inside the first.
TEST_F(TextMergeFaultTest, AGroupAddedAtTheTopLevelWithTheRootsTypeIsTheRootOfTheTextsAfterIt) {
    ProjectFixture server({1031});
    server.Text(server.UserRoot(), "U", Value(), Value(), {{1031, Value::Text("u")}});
    ProjectFixture client({1031});
    const int32_t c_root = client.SystemRoot();
    const int32_t c_oben = client.Group(c_root, "Oben", -100);
    client.Text(c_oben, "T", Value(), Value(), {{1031, Value::Text("t")}});
    client.Text(c_oben, "T2", Value(), Value(), {{1031, Value::Text("t2")}});
    // An ordinary group of type 1 follows, to show that the new root also applies to paths that do
    // not start with "Oben".
    client.Text(client.Group(c_root, "Zweite", 1), "Z", Value(), Value(), {{1031, Value::Text("z")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    // "Oben" is a system root once saved, so the root search of the next texts finds it: even the
    // next text of the same client group has its path searched from there.
    auto groups = testlib::ReadTable(SingleFile(), "TidxGroups");
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    FixtureRow oben = One(groups, 0, "Oben");
    One(texts, IdOf(oben), "T");
    // The nested lookup finds the inner "Oben" first and then "T2" below it.
    One(texts, IdOf(One(groups, IdOf(oben), "Oben")), "T2");
    One(texts, IdOf(One(groups, IdOf(oben), "Zweite")), "Z");
}

}  // namespace

namespace {

using namespace testlib;

using jet::Value;
using testlib::ProjectFixture;

using TextRecordTest = MergeTest;

// The text has no entry for 1033, so its L1033 is Null. It must still appear in the joined
// languages with an empty value, because leaving it out would shift the pairs of name and value
// that follow.
TEST_F(TextRecordTest, GetTextInfoJoinsTheLanguagesInTableOrder) {
    ProjectFixture server({1031, 1033, 1036});
    const int32_t id = server.Text(server.SystemRoot(), "T", Value(), Value::Text("d"),
                                   {{1031, Value::Text("de")}, {1036, Value::Text("fr")}});
    ProjectFixture client({1031});
    ASSERT_TRUE(Write(server, client));
    Open(true);
    // A newly opened recordset stands on its first record, and the fixture has just this one text,
    // so no move is needed.
    jet::dao::Recordset rs = MAccessDatabase::mdbSingle.OpenRecordset("TidxTexts");
    // The path is passed in and comes back unchanged as sName. It is not derived from the row,
    // whose actual group is the root and not "a".
    std::shared_ptr<cTextInfo> info = MAccessDatabase::GetTextInfo(rs, Path({"a", "T"}));
    rs.Close();
    // Ends the test before the null pointer would be dereferenced.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lID, id);
    EXPECT_EQ(info->lParentID, 1);
    EXPECT_EQ(info->sName, Path({"a", "T"}));
    EXPECT_EQ(info->sParamNames, "");  // Null
    EXPECT_EQ(info->sDescription, "d");
    // Name, separator, value, ...; a Null value is empty text.
    EXPECT_EQ(info->sLanguages, Path({"L1031", "de", "L1033", "", "L1036", "fr"}));
}

// Case folding has to cover letters outside ASCII: "Überwachung" and "ÜBERWACHUNG" must be one
// group, "Ölstand" and "ÖLSTAND" one text. If only A to Z were folded, a second group and a third
// text would appear.
TEST_F(TextRecordTest, PathsMatchWithoutRegardToCaseGermanLettersIncluded) {
    ProjectFixture server({1031});
    const int32_t s_group = server.Group(server.SystemRoot(), "Überwachung", 0);
    server.Text(s_group, "Ölstand", Value(), Value(), {{1031, Value::Text("server")}});
    ProjectFixture client({1031});
    const int32_t c_group = client.Group(client.SystemRoot(), "ÜBERWACHUNG", 0);
    client.Text(c_group, "ÖLSTAND", Value(), Value(), {{1031, Value::Text("client")}});
    client.Text(c_group, "Füllstand", Value(), Value(), {{1031, Value::Text("neu")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].at("Name"), Value::Text("Ölstand"));  // keeps its name as stored
    EXPECT_EQ(texts[0].at("L1031"), Value::Text("client"));
    // The new text goes into the existing group found by name.
    EXPECT_EQ(texts[1].at("ParentID"), Value::Long(s_group));
    EXPECT_EQ(texts[1].at("Name"), Value::Text("Füllstand"));
    // The root and the one existing group; no second "ÜBERWACHUNG" was created.
    EXPECT_EQ(testlib::ReadTable(SingleFile(), "TidxGroups").size(), 2u);
}

}  // namespace

namespace {

using namespace testlib;

using jet::Value;
using testlib::ProjectFixture;

using TextRootTest = MergeTest;

// The paths of both client roots end up in one set of keys, as if they hung below one root. The
// single database has one root, so "Eins" and the group "G" are both created there, whichever
// client root they came from.
TEST_F(TextRootTest, SeveralRootsShareOneKeySpaceAndNewTextsGoBelowTheFirstRoot) {
    ProjectFixture server({1031});
    const int32_t s_root = server.SystemRoot("Systemtexte");
    server.Text(s_root, "Da", Value(), Value(), {{1031, Value::Text("server")}});
    ProjectFixture client({1031});
    // Two system roots of different name lengths: each one's own name is dropped from its paths.
    const int32_t c_first = client.SystemRoot("A");
    // This name has 13 characters and the other root's has 1. Cutting the same length off every
    // path would damage the paths of one of them.
    const int32_t c_second = client.SystemRoot("Zweite Wurzel");
    client.Text(c_first, "Eins", Value(), Value(), {{1031, Value::Text("1")}});
    const int32_t c_group = client.Group(c_second, "G", 0);
    client.Text(c_group, "Zwei", Value(), Value(), {{1031, Value::Text("2")}});
    // Without its root's name the path is just "DA", which matches the server's "Da" and edits it.
    client.Text(c_second, "DA", Value(), Value(), {{1031, Value::Text("client")}});
    ASSERT_TRUE(Write(server, client));
    OpenWithLanguages(true);
    EXPECT_TRUE(MAccessDatabase::AddClientSystemTextsToSingle());
    Close();
    EXPECT_TRUE(ui_.boxes().empty()) << Boxes();
    auto texts = testlib::ReadTable(SingleFile(), "TidxTexts");
    auto groups = testlib::ReadTable(SingleFile(), "TidxGroups");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].at("L1031"), Value::Text("client"));  // "DA" below the second root is "Da"
    EXPECT_EQ(texts[1].at("Name"), Value::Text("Eins"));
    EXPECT_EQ(texts[1].at("ParentID"), Value::Long(s_root));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].at("Name"), Value::Text("G"));
    EXPECT_EQ(groups[1].at("ParentID"), Value::Long(s_root));
    // "Zwei" lies in the newly created "G", not directly below the root.
    EXPECT_EQ(texts[2].at("ParentID"), groups[1].at("ID"));
}

}  // namespace
