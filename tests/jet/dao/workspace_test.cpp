// Workspace transactions through the dao facade: rows saved between BeginTrans and CommitTrans reach
// the file at the commit; Rollback leaves the file byte-identical and brings the record sets back to
// the rows they held, so later searches and saves work on what the file holds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "jet/dao/db_engine.h"
#include "testlib/engine/dao_test_util.h"
#include "testlib/engine/database_builder.h"
#include "testlib/engine/temp_dir.h"

namespace jet::dao {
namespace {

using testlib::ErrorOf;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WorkspaceTest : public ::testing::Test {
 protected:
    void SetUp() override {
        path_ =
            testlib::DatabaseBuilder(dir_.File("single.ovs"))
                .Table(
                    testlib::NewTable("TidxFonts").AutoId("ID").Text("Name", 40).Long("Size").IndexOn("Name"))
                .Rows({{"Arial", 10}, {"Courier", 12}, {"Tahoma", 8}})
                .Build();
    }
    // "Name=Size" of every row, in set order, as a fresh engine reads the file.
    std::vector<std::string> Stored() {
        DBEngine engine;
        return Listed(engine.OpenDatabase(path_).OpenRecordset("TidxFonts"));
    }
    static std::vector<std::string> Listed(Recordset rs) {
        std::vector<std::string> rows;
        if (rs.RecordCount() > 0) rs.MoveFirst();
        for (; !rs.AtEOF(); rs.MoveNext())
            rows.push_back(rs.Fields("Name").Value().AsText() + "=" +
                           std::to_string(rs.Fields("Size").Value().AsLong()));
        return rows;
    }
    static void Add(Recordset& rs, const std::string& name, int32_t size) {
        rs.AddNew();
        rs.Fields("Name") = Variant(name);
        rs.Fields("Size") = Variant(size);
        rs.Update();
    }
    static void Resize(Recordset& rs, const std::string& name, int32_t size) {
        rs.FindFirst("Name = '" + name + "'");
        ASSERT_FALSE(rs.NoMatch()) << name;
        rs.Edit();
        rs.Fields("Size") = Variant(size);
        rs.Update();
    }
    testlib::TempDir dir_;
    std::string path_;
};

TEST_F(WorkspaceTest, CommitTransWritesWhatTheTransactionSaved) {
    DBEngine engine;
    Database db = engine.OpenDatabase(path_);
    Recordset rs = db.OpenRecordset("TidxFonts");
    Workspace ws = engine.Workspaces(0);
    ws.BeginTrans();
    EXPECT_TRUE(ws.InTransaction());
    for (int i = 0; i < 300; ++i) Add(rs, "Font " + std::to_string(i), i);
    Resize(rs, "courier", 99);
    // Held until the commit: another engine still reads the file as it was.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Arial=10", "Courier=12", "Tahoma=8"}));
    // A query on the same database sees the transaction's rows.
    EXPECT_EQ(
        db.OpenRecordset("SELECT Name FROM TidxFonts WHERE Size = 99 AND Name = 'Courier'").RecordCount(), 1);
    ws.CommitTrans();
    EXPECT_FALSE(ws.InTransaction());
    std::vector<std::string> stored = Stored();
    ASSERT_EQ(stored.size(), 303u);
    EXPECT_EQ(stored[1], "Courier=99");
    EXPECT_EQ(stored[302], "Font 299=299");
    // After the commit a save is in the file when Update returns, as before.
    Add(rs, "Verdana", 11);
    EXPECT_EQ(Stored().back(), "Verdana=11");
}

TEST_F(WorkspaceTest, RollbackDropsTheChangesAndTheRecordSetsFollow) {
    const std::string before = ReadBytes(path_);
    DBEngine engine;
    Database db = engine.OpenDatabase(path_);
    Recordset rs = db.OpenRecordset("TidxFonts");
    Workspace ws = engine.Workspaces(0);
    ws.BeginTrans();
    Add(rs, "Verdana", 11);
    Resize(rs, "Arial", 20);
    Resize(rs, "Verdana", 30);
    Recordset inside = db.OpenRecordset("TidxFonts");  // opened in the transaction: sees its rows
    EXPECT_EQ(inside.RecordCount(), 4);
    ws.Rollback();

    EXPECT_EQ(ReadBytes(path_), before);
    const std::vector<std::string> original{"Arial=10", "Courier=12", "Tahoma=8"};
    EXPECT_EQ(Listed(rs), original);
    EXPECT_EQ(Listed(inside), original);
    rs.FindFirst("Name = 'Verdana'");
    EXPECT_TRUE(rs.NoMatch());
    rs.FindFirst("Size = 10");
    EXPECT_FALSE(rs.NoMatch());
    EXPECT_EQ(db.OpenRecordset("SELECT Name FROM TidxFonts WHERE Size = 20").RecordCount(), 0);

    // Saving goes on from the rows the file holds.
    Resize(rs, "Arial", 21);
    Add(rs, "Verdana", 12);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Arial=21", "Courier=12", "Tahoma=8", "Verdana=12"}));
}

TEST_F(WorkspaceTest, MisuseIsReportedWithThePlatformsNumbers) {
    DBEngine engine;
    Database db = engine.OpenDatabase(path_);
    Workspace ws = engine.Workspaces(0);
    EXPECT_EQ(ErrorOf([&] { ws.CommitTrans(); }), 3034);
    EXPECT_EQ(ErrorOf([&] { ws.Rollback(); }), 3034);
    EXPECT_EQ(ErrorOf([&] { engine.Workspaces(1); }), 3265);
    ws.BeginTrans();
    EXPECT_EQ(ErrorOf([&] { ws.BeginTrans(); }), 3003);
    // A database opened inside the transaction joins it; closing one drops what it held.
    Database second = engine.OpenDatabase(path_);
    Recordset rs = db.OpenRecordset("TidxFonts");
    Add(rs, "Verdana", 11);
    db.Close();
    ws.CommitTrans();
    EXPECT_EQ(Stored().size(), 3u);
}

}  // namespace
}  // namespace jet::dao
