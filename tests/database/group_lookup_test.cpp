// tests/database/group_lookup_test.cpp
// The group lookup must answer exactly what FindFirst on the same record set answers: the first row
// in the set's order, names compared as the database's criteria compare text.
#include "database/group_lookup.h"

#include <gtest/gtest.h>

#include "database/merge_helpers.h"
#include "testlib/product/merge_env.h"

namespace {

using namespace testlib;

using jet::Value;
using testlib::ProjectFixture;

using GroupLookupTest = MergeTest;

// FindFirst's answer for one criteria text: the found ID, or -1.
int32_t FoundBy(jet::dao::Recordset& rs, const std::string& criteria) {
    rs.MoveFirst();
    rs.FindFirst(criteria);
    return rs.NoMatch() ? -1 : rs.Fields("ID").Value().AsLong();
}

TEST_F(GroupLookupTest, AnswersAsFindFirstOnTheSameSet) {
    ProjectFixture server({1031});
    const int32_t root = server.SystemRoot("Sys");
    server.SystemRoot("Zweite");  // a later root of the same kind is not the root
    const int32_t user_root = server.UserRoot("Benutzer");
    server.Group(root, "Ärger", 1);
    server.Group(root, "ärger", 2);  // the same name as the database compares it: the first one wins
    server.Group(root, "Straße", 0);
    server.Group(root, "O'Brien", 0);
    server.Group(root, "Leer ", 0);
    server.Group(root, "", 0);
    server.Group(user_root, "Ärger", 0);  // the same name below another parent
    server.Group(root, "Namenlos", 0);
    auto& groups = server.Table("TidxGroups");
    groups.rows.back()[static_cast<size_t>(groups.Column("Name"))] = Value();  // a Null name matches nothing
    server.Group(root, "Waise", 0);
    groups.rows.back()[static_cast<size_t>(groups.Column("ParentID"))] = Value();
    ASSERT_TRUE(Write(server, ProjectFixture({1031})));
    OpenWithLanguages(true);
    jet::dao::Recordset& rs = MAccessDatabase::RegisteredSet(MAccessDatabase::mdicSingleTables, "TidxGroups");

    MAccessDatabase::GroupLookup lookup(-100);
    lookup.Read(rs);
    EXPECT_EQ(lookup.RootID(), FoundBy(rs, "ParentID =0 AND Type = -100"));
    EXPECT_EQ(lookup.RootID(), root);
    // clang-format off
    const std::vector<std::pair<int32_t, std::string>> probes{
        {root, "Ärger"}, {root, "ÄRGER"}, {root, "ärger"}, {root, "Arger"}, {user_root, "ärger"},
        {root, "STRASSE"}, {root, "straße"}, {root, "STRAßE"}, {root, "o'brien"}, {root, "Leer"},
        {root, "leer "}, {root, ""}, {root, "Namenlos"}, {root, "Waise"}, {0, "sys"}, {0, "Zweite"},
        {root, "Sys"}, {999, "Ärger"},
    };
    // clang-format on
    for (const auto& [parent, name] : probes) {
        const int32_t expected = FoundBy(
            rs, "ParentID = " + std::to_string(parent) + " AND Name = " + MAccessDatabase::QuotedText(name));
        int32_t id = -1;
        if (!lookup.Find(parent, name, id)) id = -1;
        EXPECT_EQ(id, expected) << parent << " / " << name;
    }
}

TEST_F(GroupLookupTest, AGroupAddedWithTheRootsPlaceAndTypeBecomesTheRoot) {
    ProjectFixture server({1031});
    const int32_t root = server.SystemRoot("Sys");  // a system root only: no user root yet
    server.Group(root, "A", 0);
    ASSERT_TRUE(Write(server, ProjectFixture({1031})));
    OpenWithLanguages(true);
    jet::dao::Recordset& rs = MAccessDatabase::RegisteredSet(MAccessDatabase::mdicSingleTables, "TidxGroups");

    MAccessDatabase::GroupLookup lookup(0);
    lookup.Read(rs);
    EXPECT_EQ(lookup.RootID(), 0);
    lookup.Added(50, 0, "Typ drei", jet::dao::Variant(jet::Value::Integer(3)));
    lookup.Added(51, 0, "Null", jet::dao::Variant());
    EXPECT_EQ(lookup.RootID(), 0);
    lookup.Added(52, 0, "Neu", jet::dao::Variant(jet::Value::Integer(0)));
    lookup.Added(53, 0, "Später", jet::dao::Variant(jet::Value::Integer(0)));
    EXPECT_EQ(lookup.RootID(), 52);
    // A name that is there already keeps its first group.
    lookup.Added(54, root, "a", jet::dao::Variant(jet::Value::Integer(0)));
    int32_t id = 0;
    ASSERT_TRUE(lookup.Find(root, "A", id));
    EXPECT_EQ(id, root + 1);
    ASSERT_TRUE(lookup.Find(0, "NEU", id));
    EXPECT_EQ(id, 52);
}

}  // namespace
