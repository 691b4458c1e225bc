// Record sets over a table of many pages: a dynaset keeps row ids and reads each row when it is
// visited, and a query reads the table without a snapshot the first times and with one when it is
// queried again and again. Whichever way, the rows, their order and what a change
// through a dynaset shows must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jet/dao/db_engine.h"
#include "jet/dao/table_snapshot.h"
#include "testlib/engine/database_builder.h"
#include "testlib/engine/temp_dir.h"

namespace jet::dao {
namespace {

// Rows on many pages, in name order the reverse of their table order.
constexpr int kRows = 20500;

std::string NameOf(int i) { return "Text " + std::to_string(100000 - i); }

class LargeTableTest : public ::testing::Test {
 protected:
    void SetUp() override {
        std::vector<std::vector<Variant>> rows;
        for (int i = 0; i < kRows; ++i) rows.push_back({NameOf(i), i % 97, "de " + std::to_string(i)});
        path_ = testlib::DatabaseBuilder(dir_.File("large.ovs"))
                    .Table(testlib::NewTable("TidxTexts")
                               .AutoId("ID")
                               .Text("Name", 40)
                               .Long("ParentID")
                               .Text("L1031", 40))
                    .Rows(rows)
                    .Build();
    }
    // "Name/L1031" of every row of a query, in its order.
    static std::vector<std::string> Listed(Recordset rs) {
        std::vector<std::string> out;
        for (; !rs.AtEOF(); rs.MoveNext())
            out.push_back(rs.Fields("Name").Value().AsText() + "/" + rs.Fields("L1031").Value().AsText());
        return out;
    }
    testlib::TempDir dir_;
    std::string path_;
};

TEST_F(LargeTableTest, RepeatedQueriesGiveTheSameRowsWithAndWithoutASnapshot) {
    DBEngine engine;
    Database db = engine.OpenDatabase(path_);
    const std::string sql = "SELECT Name, L1031 FROM TidxTexts WHERE ParentID = 5 ORDER BY Name";
    std::vector<std::string> expected;
    for (int i = 0; i < kRows; ++i)
        if (i % 97 == 5) expected.push_back(NameOf(i) + "/de " + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    // The first queries read the table, the later ones answer from the snapshot they keep.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("query " + std::to_string(round + 1));
        EXPECT_EQ(Listed(db.OpenRecordset(sql)), expected);
    }
    Recordset all = db.OpenRecordset("SELECT * FROM TidxTexts ORDER BY Name");
    ASSERT_EQ(all.RecordCount(), kRows);
    EXPECT_EQ(all.Fields("Name").Value().AsText(), NameOf(0));  // "Text 100000" sorts first

    // A change through a dynaset is seen by the queries after it, whichever way they read.
    Recordset rs = db.OpenRecordset("TidxTexts");
    rs.FindFirst("Name = '" + NameOf(5) + "'");
    ASSERT_FALSE(rs.NoMatch());
    rs.Edit();
    rs.Fields("L1031") = Variant("geändert");
    rs.Update();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("query after the change " + std::to_string(round + 1));
        std::vector<std::string> got = Listed(db.OpenRecordset(sql));
        ASSERT_FALSE(got.empty());
        EXPECT_NE(std::find(got.begin(), got.end(), NameOf(5) + "/geändert"), got.end());
        EXPECT_EQ(got.size(), expected.size());
    }
}

TEST_F(LargeTableTest, ADynasetReadsEachRowAsTheFileHoldsItWhenVisited) {
    DBEngine engine;
    Database db = engine.OpenDatabase(path_);
    Recordset reader = db.OpenRecordset("TidxTexts");
    Recordset writer = db.OpenRecordset("TidxTexts");
    ASSERT_EQ(reader.RecordCount(), kRows);
    // Searches on two column sets, built over every row without holding the rows.
    reader.FindFirst("ParentID = 96 AND Name = '" + NameOf(96) + "'");
    ASSERT_FALSE(reader.NoMatch());
    EXPECT_EQ(reader.Fields("L1031").Value().AsText(), "de 96");
    writer.FindFirst("Name = '" + NameOf(kRows - 1) + "'");
    ASSERT_FALSE(writer.NoMatch());
    writer.Edit();
    writer.Fields("L1031") = Variant("neu");
    writer.Update();
    // The other set has the same rows and reads the row's values as they are now.
    reader.FindFirst("Name = '" + NameOf(kRows - 1) + "'");
    ASSERT_FALSE(reader.NoMatch());
    EXPECT_EQ(reader.Fields("L1031").Value().AsText(), "neu");
    EXPECT_EQ(reader.RecordCount(), kRows);
    int walked = 0;
    for (reader.MoveFirst(); !reader.AtEOF(); reader.MoveNext()) ++walked;
    EXPECT_EQ(walked, kRows);
}

// A query over a big table keeps the columns it sorts by and its numbers from the scan and reads the
// others when a row's are asked for; either way it shows what the file holds, after a change too.
TEST_F(LargeTableTest, AQueryReadFromTheFileShowsEveryColumnOfTheRightRow) {
    DBEngine engine;
    Database db = engine.OpenDatabase(path_);
    std::vector<int> by_name(kRows);
    for (int i = 0; i < kRows; ++i) by_name[i] = i;
    std::sort(by_name.begin(), by_name.end(), [](int a, int b) { return NameOf(a) < NameOf(b); });
    Recordset q = db.OpenRecordset("SELECT L1031, ParentID, Name, ID FROM TidxTexts ORDER BY Name");
    ASSERT_EQ(q.RecordCount(), kRows);
    const Field l1031 = q.Fields("L1031"), parent = q.Fields("ParentID"), name = q.Fields("Name");
    const Field id = q.Fields("ID");
    for (int k = 0; k < 300; ++k, q.MoveNext()) {
        const int i = by_name[k];
        SCOPED_TRACE("row " + std::to_string(k));
        // The first column asked for is now one kept, now one read from the file.
        if (k % 2 == 0) {
            ASSERT_EQ(l1031.Value().AsText(), "de " + std::to_string(i));
        }
        ASSERT_EQ(parent.Value().AsLong(), i % 97);
        ASSERT_EQ(name.Value().AsText(), NameOf(i));
        ASSERT_EQ(id.Value().AsLong(), i + 1);
        ASSERT_EQ(l1031.Value().AsText(), "de " + std::to_string(i));
    }
    // A change through a dynaset while the result is open: the rows after it show the file's values.
    const int changed = by_name[301];
    Recordset rs = db.OpenRecordset("TidxTexts");
    rs.FindFirst("ID = " + std::to_string(changed + 1));
    ASSERT_FALSE(rs.NoMatch());
    rs.Edit();
    rs.Fields("ParentID") = Variant(1000);
    rs.Fields("L1031") = Variant("neu");
    rs.Update();
    q.MoveNext();
    EXPECT_EQ(q.Fields("ParentID").Value().AsLong(), 1000);
    EXPECT_EQ(q.Fields("L1031").Value().AsText(), "neu");
    EXPECT_EQ(q.Fields("Name").Value().AsText(), NameOf(changed));
}

// A search builds its lookup over the set's rows in one scan of the table; rows the set added
// before, and rows another set added, must come out as in the set's own order.
TEST_F(LargeTableTest, ALookupBuiltAfterAdditionsFindsTheSetsOwnRowsInItsOrder) {
    DBEngine engine;
    Database db = engine.OpenDatabase(path_);
    Recordset rs = db.OpenRecordset("TidxTexts");
    Recordset other = db.OpenRecordset("TidxTexts");
    auto add = [](Recordset& set, const std::string& name, const std::string& l1031) {
        set.AddNew();
        set.Fields("Name") = Variant(name);
        set.Fields("ParentID") = Variant(5);
        set.Fields("L1031") = Variant(l1031);
        set.Update();
    };
    add(other, "Extra other", "x");
    add(rs, "Extra 2", "a2");
    add(rs, NameOf(7), "again");  // the same name as an older row
    add(rs, "Extra 1", "a1");
    struct Case {
        std::string criteria;
        std::string l1031;  // empty: no match
    };
    const Case kCases[] = {
        {"Name = 'Extra 1'", "a1"},
        {"Name = 'Extra 2'", "a2"},
        {"Name = '" + NameOf(7) + "'", "de 7"},  // the older row comes first in the set
        {"Name = 'Extra other'", ""},            // not in this set
        {"ParentID = 5", "de 5"},
        {"ID = " + std::to_string(kRows), "de " + std::to_string(kRows - 1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.criteria);
        rs.FindFirst(c.criteria);
        ASSERT_EQ(rs.NoMatch(), c.l1031.empty());
        if (!c.l1031.empty()) {
            EXPECT_EQ(rs.Fields("L1031").Value().AsText(), c.l1031);
        }
    }
}

}  // namespace
}  // namespace jet::dao
