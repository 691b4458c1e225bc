// The criteria and queries exactly as the merge writes them, on fixtures shaped like a project
// database's tables.
#include <gtest/gtest.h>

#include "jet/dao/db_engine.h"
#include "jet/dao/table_snapshot.h"
#include "testlib/engine/dao_test_util.h"
#include "testlib/engine/database_builder.h"
#include "testlib/engine/temp_dir.h"

namespace jet::dao {
namespace {

// Every test gets its own newly built file, so the row IDs it hard-codes hold and no test sees
// another's changes. Members are destroyed in reverse order, so engine_ goes before the directory
// that holds its file.
class MergeShapesTest : public ::testing::Test {
 protected:
    // The rows list their values in column order without the AutoId column, and the builder
    // numbers them from 1 as they come. The tests name these IDs, so a row put in the middle
    // shifts all the later ones; add new rows at the end.
    void SetUp() override {
        path_ = testlib::DatabaseBuilder(dir_.File("project.ovs"))
                    .Table(testlib::NewTable("TidxGroups")
                               .AutoId("ID")
                               .Long("ParentID")
                               .Text("Name", 255)
                               .Integer("Type")
                               .Integer("Delete")
                               .Integer("Rename")
                               .Integer("Parameter")
                               .IndexOn("ParentID")
                               .IndexOn("Name"))
                    //     ParentID  Name       Type    Delete Rename Parameter       ID
                    .Rows({{0, "System", -100, 0, 0, 0},  // 1
                           {0, "User", 0, 0, 0, 0},       // 2
                           {1, "zebra", 0, 1, 1, 0},      // 3
                           {1, "Ärger", 0, 1, 1, 0},      // 4
                           {1, "apfel", 0, 1, 1, 0},      // 5
                           {1, "Apfel", 0, 1, 1, 0},      // 6: ties with 5
                           {1, "O'Brien", 0, 1, 1, 0},    // 7
                           {1, "Arm", -100, 1, 1, 0}})    // 8
                    .Table(testlib::NewTable("TcfgSystem")
                               .AutoId("ID")
                               .Text("Section", 50)
                               .Text("Entry", 50)
                               .Text("Value", 255))
                    .Row({{"Section", "Global"}, {"Entry", "ProjectType"}, {"Value", "Server"}})
                    .Row({{"Section", "Global"}, {"Entry", "ProjectName"}, {"Value", "Anlage"}})
                    .Build();
    }
    testlib::TempDir dir_;
    std::string path_;
    DBEngine engine_;
};

// Walks the set from where it stands, which for a newly opened set is its first row. Joining ID
// and name, as in "5:apfel", tells rows apart whose names differ only in case. The query must
// select both ID and Name.
std::vector<std::string> Names(Recordset rs) {
    std::vector<std::string> names;
    for (; !rs.AtEOF(); rs.MoveNext())
        names.push_back(std::to_string(rs.Fields("ID").Value().AsLong()) + ":" +
                        rs.Fields("Name").Value().AsText());
    rs.Close();
    return names;
}

TEST_F(MergeShapesTest, GroupQueriesReturnTheTreeInNameOrder) {
    Database db = engine_.OpenDatabase(path_);
    // Two rows have ParentID 0 and two have Type -100; only row 1 has both, so each half of the
    // AND is needed.
    EXPECT_EQ(
        Names(db.OpenRecordset("SELECT TidxGroups.ID, TidxGroups.Name FROM TidxGroups WHERE ParentID=0 AND "
                               "Type=-100 Order By TidxGroups.Name")),
        (std::vector<std::string>{"1:System"}));
    // Case-blind, accents after the letters, apostrophe last; the tie keeps table order.
    EXPECT_EQ(Names(db.OpenRecordset("SELECT TidxGroups.ID, TidxGroups.Name FROM TidxGroups WHERE ParentID=1 "
                                     "Order By TidxGroups.Name")),
              (std::vector<std::string>{"5:apfel", "6:Apfel", "4:Ärger", "8:Arm", "7:O'Brien", "3:zebra"}));
    // Type=0 takes out row 8, "Arm", and the other five keep the order they had above.
    EXPECT_EQ(
        Names(db.OpenRecordset("SELECT TidxGroups.ID, TidxGroups.Name FROM TidxGroups WHERE ParentID=1 AND "
                               "Type=0 Order By TidxGroups.Name")),
        (std::vector<std::string>{"5:apfel", "6:Apfel", "4:Ärger", "7:O'Brien", "3:zebra"}));
    // DESC puts the last name of the ascending list, "zebra", first. The star brings all seven
    // columns, ID included.
    Recordset all =
        db.OpenRecordset("SELECT * FROM TidxGroups WHERE ParentID=1 Order By TidxGroups.Name DESC");
    EXPECT_EQ(all.GetFields().Count(), 7);
    EXPECT_EQ(all.Fields("Name").Value().AsText(), "zebra");
}

TEST_F(MergeShapesTest, FindFirstAndAddNewAsTheTextMergeDoes) {
    Database db = engine_.OpenDatabase(path_);
    Recordset rsGroups = db.OpenRecordset("TidxGroups", dbOpenDynaset);
    rsGroups.MoveFirst();
    rsGroups.FindFirst("ParentID =0 AND Type = -100");
    ASSERT_FALSE(rsGroups.NoMatch());
    const int32_t root = rsGroups.Fields("ID").Value().AsLong();
    EXPECT_EQ(root, 1);
    // The doubled quote stands for one apostrophe inside the literal; a single one would end the
    // text after the o. The lower-case spelling must still find "O'Brien".
    rsGroups.FindFirst("ParentID = " + std::to_string(root) + " AND Name = 'o''brien'");
    ASSERT_FALSE(rsGroups.NoMatch());
    EXPECT_EQ(rsGroups.Fields("ID").Value().AsLong(), 7);
    // Group 7 has no children yet. The same search succeeds after the row is saved below, so this
    // miss must not be remembered.
    rsGroups.FindFirst("ParentID = 7 AND Name = 'Ventile'");
    EXPECT_TRUE(rsGroups.NoMatch());

    // From here until Update, Fields reads and writes the new row and not the row the set stands
    // on. That is why Type reads as Null below, although row 7 holds 0 there.
    rsGroups.AddNew();
    rsGroups.Fields("ParentID") = Variant(7);
    rsGroups.Fields("Name") = Variant("Ventile");
    rsGroups.Fields("Type") = rsGroups.Fields("Type").Value();  // Null stays Null
    rsGroups.Fields("Delete") = Variant(Value::Integer(1));
    // The number is given out at AddNew and can be read before Update. Eight rows are stored, so
    // it is 9.
    const int32_t id = rsGroups.Fields("ID").Value().AsLong();
    rsGroups.Update();
    EXPECT_EQ(id, 9);
    // Searched through the set that added the row, which must find it without being opened again,
    // and in another case than it was saved in.
    rsGroups.FindFirst("ParentID = 7 AND Name = 'VENTILE'");
    ASSERT_FALSE(rsGroups.NoMatch());
    EXPECT_EQ(rsGroups.Fields("ID").Value().AsLong(), id);
    rsGroups.FindFirst("ID = " + std::to_string(id));
    EXPECT_FALSE(rsGroups.NoMatch());
    EXPECT_TRUE(rsGroups.Fields("Type").Value().IsNull());
}

TEST_F(MergeShapesTest, SystemValuesAreFoundBySectionAndEntry) {
    {
        // The inner block closes the database and drops both handles, so the query further down
        // reads what was stored in the file and not what this set still held.
        Database db = engine_.OpenDatabase(path_);
        Recordset rs = db.OpenRecordset("TcfgSystem");
        rs.FindFirst("Section='Global' AND Entry='ProjectName'");
        ASSERT_FALSE(rs.NoMatch());
        rs.Edit();
        rs.Fields("Value") = Variant("Einzelplatz");
        rs.Update();
        db.Close();
    }
    Database db = engine_.OpenDatabase(path_);
    // Both literals differ in case from the stored "Global" and "ProjectName". Exactly one row may
    // match, so the MoveNext below must reach the end.
    Recordset rs =
        db.OpenRecordset("SELECT Value FROM TcfgSystem WHERE Section='GLOBAL' AND Entry='projectname'");
    ASSERT_FALSE(rs.AtEOF());
    EXPECT_EQ(rs.Fields("Value").Value().AsText(), "Einzelplatz");
    rs.MoveNext();
    EXPECT_TRUE(rs.AtEOF());
}

TEST_F(MergeShapesTest, QueriesSeeEveryChangeMadeSince) {
    // Queries are answered from the rows read for the previous one; every change drops them.
    Database db = engine_.OpenDatabase(path_);
    const std::string kGroups = "SELECT * FROM TidxGroups WHERE ParentID=1 Order By TidxGroups.Name";
    // Rows 3 to 8 are the children of group 1. This first query also gives the later ones
    // something out of date to trip over if a change went unnoticed.
    EXPECT_EQ(db.OpenRecordset(kGroups).RecordCount(), 6);
    Recordset rs = db.OpenRecordset("TidxGroups");
    rs.AddNew();
    rs.Fields("ParentID") = Variant(1);
    rs.Fields("Name") = Variant("Aal");
    rs.Update();
    // "Aal" sorts before "apfel", so the new row must show at the front and not merely be counted.
    EXPECT_EQ(Names(db.OpenRecordset(kGroups)).front(), "9:Aal");
    rs.FindFirst("Name = 'zebra'");
    rs.Edit();
    // Moves row 3 out of group 1. With "Aal" added and "zebra" gone the count is 6 again (6 + 1 -
    // 1), so the query on ParentID=2 is what proves the move.
    rs.Fields("ParentID") = Variant(2);
    rs.Update();
    EXPECT_EQ(db.OpenRecordset(kGroups).RecordCount(), 6);
    EXPECT_EQ(Names(db.OpenRecordset("SELECT ID, Name FROM TidxGroups WHERE ParentID=2")),
              (std::vector<std::string>{"3:zebra"}));
    // A change of the table's definition counts as a change too: the star must now bring eight
    // columns instead of seven.
    TableDef tdf = db.TableDefs("TidxGroups");
    tdf.GetFields().Append(tdf.CreateField("L1033", dbText, 255));
    EXPECT_EQ(db.OpenRecordset(kGroups).GetFields().Count(), 8);
    EXPECT_EQ(db.OpenRecordset("SELECT * FROM TcfgSystem").RecordCount(), 2);  // a third table in between
    EXPECT_EQ(db.OpenRecordset(kGroups).RecordCount(), 6);
}

TEST_F(MergeShapesTest, RowsSavedOneAfterAnotherEachShowInTheNextQuery) {
    // Saves with no query between them, and queries enough to be answered from kept rows, in turn.
    Database db = engine_.OpenDatabase(path_);
    const std::string kGroups = "SELECT ID FROM TidxGroups WHERE ParentID=1";
    Recordset rs = db.OpenRecordset("TidxGroups");
    int expected = 6;
    for (int round = 0; round < 3; ++round) {
        // Runs one query more than kStreamedQueries, so the count is checked on both sides of that
        // limit. Taking the constant from TableSnapshots keeps this true if the limit changes.
        for (int query = 0; query < TableSnapshots::kStreamedQueries + 1; ++query)
            EXPECT_EQ(db.OpenRecordset(kGroups).RecordCount(), expected) << round << "/" << query;
        // Round 0 saves one row, round 1 two and round 2 three, so expected goes from 6 to 7, 9
        // and 12. Saves thus follow each other directly as well as singly.
        for (int saved = 0; saved <= round; ++saved, ++expected) {
            rs.AddNew();
            rs.Fields("ParentID") = Variant(1);
            rs.Fields("Name") = Variant("Neu " + std::to_string(expected));
            rs.Update();
        }
    }
    // No query in the loop follows the last three saves; this one checks them, with expected at
    // 12.
    EXPECT_EQ(db.OpenRecordset(kGroups).RecordCount(), expected);
}

}  // namespace
}  // namespace jet::dao
