// Record sets over a table too big to be held whole: a dynaset keeps row ids and reads each row when
// it is visited, and a query over such a table reads it without a snapshot the first times and with
// one when it is queried again and again. Whichever way, the rows, their order and what a change
// through a dynaset shows must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jet/dao/db_engine.h"
#include "jet/dao/table_snapshot.h"
#include "testlib/jet_builder.h"
#include "testlib/temp_dir.h"

namespace jet::dao {
namespace {

// More rows than a snapshot is kept for, in name order the reverse of their table order.
constexpr int kRows = static_cast<int>(TableSnapshots::kKeptRows) + 500;

std::string NameOf(int i) { return "Text " + std::to_string(100000 - i); }

class LargeTableTest : public ::testing::Test {
 protected:
    void SetUp() override {
        std::vector<std::vector<Variant>> rows;
        for (int i = 0; i < kRows; ++i) rows.push_back({NameOf(i), i % 97, "de " + std::to_string(i)});
        path_ = testlib::JetBuilder(dir_.File("large.ovs"))
                    .Table("TidxTexts")
                    .AutoId("ID")
                    .Text("Name", 40)
                    .Long("ParentID")
                    .Text("L1031", 40)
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

}  // namespace
}  // namespace jet::dao
