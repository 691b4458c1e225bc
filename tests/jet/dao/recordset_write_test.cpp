// The write side of the dao facade on fixtures built by our engine: AddNew / Edit / Update, the
// FindFirst lookup kept in step with them, and table definitions gaining columns. Each test reopens
// the file with a fresh engine to see what was stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jet/create/database_creator.h"
#include "jet/dao/db_engine.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/dao_test_util.h"
#include "testlib/engine/database_builder.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace jet::dao {
namespace {

using testlib::ErrorOf;

class RecordsetWriteTest : public ::testing::Test {
 protected:
    void SetUp() override {
        path_ = testlib::DatabaseBuilder(dir_.File("single.ovs"))
                    .Table(testlib::NewTable("TidxFonts")
                               .AutoId("ID")
                               .Text("Name", 20)
                               .Long("Size")
                               .Memo("Remark")
                               .IndexOn("Name"))
                    .Rows({{"Arial", 10, Variant()}, {"Courier", 12, "fixed"}, {"arial", 14, Variant()}})
                    .Table(testlib::NewTable("TidxTextFlags")
                               .AutoId("ID")
                               .Long("TextID")
                               .Text("L1031", 255)
                               .Required()
                               .AllowZeroLength(false)
                               .Default("0"))
                    .Build();
    }
    // The Name of every row, in set order, as a fresh engine reads the file.
    std::vector<std::string> StoredNames() {
        DBEngine engine;
        Database db = engine.OpenDatabase(path_);
        Recordset rs = db.OpenRecordset("TidxFonts");
        std::vector<std::string> names;
        for (; !rs.AtEOF(); rs.MoveNext()) names.push_back(rs.Fields("Name").Value().AsText());
        return names;
    }
    testlib::TempDir dir_;
    std::string path_;
    DBEngine engine_;
};

TEST_F(RecordsetWriteTest, AddNewNumbersTheRowAtOnceAndUpdateStoresIt) {
    {
        Database db = engine_.OpenDatabase(path_);
        Recordset rs = db.OpenRecordset("TidxFonts");
        rs.FindFirst("Name = 'Verdana'");  // builds the lookup before the row exists
        EXPECT_TRUE(rs.NoMatch());
        rs.AddNew();
        const int32_t id = rs.Fields("ID").Value().AsLong();
        EXPECT_EQ(id, 4);  // readable before Update
        rs.Fields("Name") = Variant("Verdana");
        rs.Fields("Size") = Variant(8);
        EXPECT_EQ(rs.Fields("Name").Value().AsText(), "Verdana");
        EXPECT_TRUE(rs.Fields("Remark").Value().IsNull());
        rs.Update();
        EXPECT_EQ(rs.Fields("Name").Value().AsText(), "Arial");  // the position did not move
        EXPECT_EQ(rs.RecordCount(), 4);
        rs.FindFirst("Name = 'VERDANA'");
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(rs.Fields("ID").Value().AsLong(), id);
        EXPECT_EQ(ErrorOf([&] { rs.Fields("ID") = Variant(99); }), 3020);  // not in AddNew/Edit
        rs.AddNew();
        EXPECT_EQ(ErrorOf([&] { rs.Fields("ID") = Variant(99); }), 3164);  // AutoNumber is the engine's
        EXPECT_EQ(ErrorOf([&] { rs.Fields("Name") = Variant(std::string(21, 'x')); }), 3163);
        rs.CancelUpdate();
        db.Close();
    }
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Arial", "Courier", "arial", "Verdana"}));
}

TEST_F(RecordsetWriteTest, EditKeepsTheLookupInStep) {
    {
        Database db = engine_.OpenDatabase(path_);
        Recordset rs = db.OpenRecordset("TidxFonts");
        rs.FindFirst("Name = 'ARIAL'");
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(rs.Fields("Size").Value().AsLong(), 10);  // the first of the two
        rs.Edit();
        rs.Fields("Name") = Variant("Helvetica");
        rs.Update();
        rs.FindFirst("Name = 'arial'");
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(rs.Fields("Size").Value().AsLong(), 14);  // now the other one comes first
        rs.FindFirst("Name = 'helvetica' AND Size = 10");
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(rs.Fields("ID").Value().AsLong(), 1);
        // A row edited to a key that a later row holds becomes the first row with it.
        rs.FindFirst("Name = 'Courier'");
        rs.Edit();
        rs.Fields("Name") = Variant("ARIAL");
        rs.Update();
        rs.FindFirst("Name = 'arial'");
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(rs.Fields("Size").Value().AsLong(), 12);
        rs.Edit();
        rs.Fields("Name") = Variant("Courier");
        rs.Update();
        // An edit given up leaves row and lookup alone.
        rs.Edit();
        rs.Fields("Name") = Variant("Times");
        rs.CancelUpdate();
        rs.FindFirst("Name = 'Times'");
        EXPECT_TRUE(rs.NoMatch());
        EXPECT_EQ(ErrorOf([&] { rs.CancelUpdate(); }), 3020);
        db.Close();
    }
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Helvetica", "Courier", "arial"}));
}

// Counts the writes that reach the files it opens.
class CountingFileSystem : public FileSystem {
 public:
    int writes = 0;
    Result<std::unique_ptr<RandomAccessFile>> Open(const std::string& path, OpenMode mode) override {
        auto file = DefaultFileSystem().Open(path, mode);
        if (!file.ok()) return file.status();
        return std::unique_ptr<RandomAccessFile>(new CountingFile(std::move(file).value(), writes));
    }
    bool Exists(const std::string& path) override { return DefaultFileSystem().Exists(path); }
    Status Remove(const std::string& path) override { return DefaultFileSystem().Remove(path); }
    Status Rename(const std::string& from, const std::string& to) override {
        return DefaultFileSystem().Rename(from, to);
    }

 private:
    struct CountingFile : RandomAccessFile {
        CountingFile(std::unique_ptr<RandomAccessFile> base, int& writes)
            : base(std::move(base)), writes(writes) {}
        Result<uint64_t> Size() const override { return base->Size(); }
        Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
            return base->ReadAt(offset, out);
        }
        Status WriteAt(uint64_t offset, std::span<const uint8_t> data) override {
            ++writes;
            return base->WriteAt(offset, data);
        }
        Status Sync() override { return base->Sync(); }
        std::unique_ptr<RandomAccessFile> base;
        int& writes;
    };
};

TEST_F(RecordsetWriteTest, SavingARowUnchangedWritesNothing) {
    CountingFileSystem fs;
    DBEngine engine(&fs);
    Database db = engine.OpenDatabase(path_);
    Recordset rs = db.OpenRecordset("TidxFonts");
    rs.Edit();
    rs.Fields("Size") = rs.Fields("Size").Value();
    rs.Update();
    rs.Edit();
    rs.Update();
    EXPECT_EQ(fs.writes, 0);
    rs.Edit();
    rs.Fields("Size") = Variant(11);
    rs.Update();
    EXPECT_GT(fs.writes, 0);
}

TEST_F(RecordsetWriteTest, ADynasetSeesItsOwnAdditionsOnly) {
    Database db = engine_.OpenDatabase(path_);
    Recordset first = db.OpenRecordset("TidxFonts");
    Recordset second = db.OpenRecordset("TidxFonts");
    second.AddNew();
    second.Fields("Name") = Variant("Tahoma");
    second.Update();
    first.FindFirst("Name = 'Tahoma'");
    EXPECT_TRUE(first.NoMatch());
    second.FindFirst("Name = 'Tahoma'");
    EXPECT_FALSE(second.NoMatch());
    EXPECT_EQ(db.OpenRecordset("TidxFonts").RecordCount(), 4);
}

// A set keeps its current row decoded between reads; a change made through any handle of the
// database makes it read the row again, so a dynaset shows the file's current values.
TEST_F(RecordsetWriteTest, ADecodedRowFollowsChangesMadeThroughOtherHandles) {
    Database db = engine_.OpenDatabase(path_);
    Recordset reader = db.OpenRecordset("TidxFonts");
    Recordset writer = db.OpenRecordset("TidxFonts");
    reader.FindFirst("Name = 'Courier'");
    ASSERT_FALSE(reader.NoMatch());
    const Variant& size = reader.Fields("Size").Value();  // a reference stays a valid object
    EXPECT_EQ(size.AsLong(), 12);
    writer.FindFirst("Name = 'Courier'");
    writer.Edit();
    writer.Fields("Size") = Variant(13);
    writer.Update();
    EXPECT_EQ(reader.Fields("Size").Value().AsLong(), 13);
    EXPECT_EQ(writer.Fields("Size").Value().AsLong(), 13);  // the saved row is current
    // An edit begun on a decoded row keeps what another set saved since in the columns it leaves.
    reader.Edit();
    writer.Edit();
    writer.Fields("Remark") = Variant("mono");
    writer.Update();
    reader.Fields("Size") = Variant(14);
    reader.Update();
    EXPECT_EQ(reader.Fields("Remark").Value().AsText(), "mono");
    EXPECT_EQ(writer.Fields("Size").Value().AsLong(), 14);
    // A column appended to the table, and a rollback, are changes too.
    TableDef fonts = db.TableDefs("TidxFonts");
    fonts.GetFields().Append(fonts.CreateField("Style", dbText, 10));
    EXPECT_EQ(reader.Fields("Size").Value().AsLong(), 14);
    Workspace ws = engine_.Workspaces(0);
    ws.BeginTrans();
    writer.Edit();
    writer.Fields("Size") = Variant(15);
    writer.Update();
    EXPECT_EQ(reader.Fields("Size").Value().AsLong(), 15);
    ws.Rollback();
    EXPECT_EQ(reader.Fields("Size").Value().AsLong(), 14);
    // A set that saves a new row keeps its position and its current row.
    reader.AddNew();
    reader.Fields("Name") = Variant("Tahoma");
    reader.Update();
    EXPECT_EQ(reader.Fields("Name").Value().AsText(), "Courier");
    EXPECT_EQ(reader.Fields("Remark").Value().AsText(), "mono");
}

TEST_F(RecordsetWriteTest, NewRowsTakeDefaultsAndRequiredColumnsAreChecked) {
    Database db = engine_.OpenDatabase(path_);
    Recordset rs = db.OpenRecordset("TidxTextFlags");
    EXPECT_TRUE(rs.AtEOF());
    rs.AddNew();
    EXPECT_EQ(rs.Fields("L1031").Value(), Variant("0"));  // the column's default, before Update
    rs.Fields("TextID") = Variant(12);
    rs.Update();
    EXPECT_TRUE(rs.AtEOF());  // added at the end while past the last row: still past it
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields("TextID").Value().AsLong(), 12);
    rs.AddNew();
    const std::string before = testlib::ReadText(path_);
    rs.Fields("L1031") = Variant();
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3314);
    rs.Fields("L1031") = Variant("");
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3315);
    EXPECT_EQ(testlib::ReadText(path_), before);  // a refused row changes nothing in the file
    rs.Fields("L1031") = Variant("x");
    rs.Update();  // still in AddNew after the failures, so it can be corrected
    EXPECT_EQ(rs.RecordCount(), 2);
}

TEST_F(RecordsetWriteTest, AppendedColumnsAreStoredWithTheirProperties) {
    {
        Database db = engine_.OpenDatabase(path_);
        Recordset before = db.OpenRecordset("TidxFonts");
        TableDef tdf = db.TableDefs("TidxFonts");
        tdf.GetFields().Append(tdf.CreateField("L1033", dbText, 255));
        Field fld = tdf.GetFields()("L1033");
        fld.SetAllowZeroLength(false);
        fld.SetRequired(true);
        fld.SetDefaultValue(Variant(0));
        EXPECT_EQ(ErrorOf([&] { tdf.GetFields().Append(tdf.CreateField("l1033", dbText, 255)); }), 3191);
        // A set opened before keeps its columns; its edits keep the new column's stored value.
        EXPECT_EQ(before.GetFields().Count(), 4);
        EXPECT_EQ(ErrorOf([&] { (void)before.Fields("L1033"); }), 3265);
        Recordset after = db.OpenRecordset("TidxFonts");
        ASSERT_EQ(after.GetFields().Count(), 5);
        EXPECT_TRUE(after.Fields("L1033").Value().IsNull());  // rows stored before read as Null
        after.Edit();
        after.Fields("L1033") = Variant("Schrift");
        after.Update();
        before.Edit();
        before.Fields("Size") = Variant(11);
        before.Update();
        // A row added through the older set takes the new column's default, so Required holds.
        before.AddNew();
        before.Fields("Name") = Variant("Neu");
        before.Update();
        db.Close();
    }
    Database db = engine_.OpenDatabase(path_);
    Field fld = db.TableDefs("TidxFonts").GetFields()("L1033");
    EXPECT_EQ(fld.Type(), dbText);
    EXPECT_EQ(fld.Size(), 255);
    EXPECT_EQ(fld.AllowZeroLength(), Variant(false));
    EXPECT_EQ(fld.Required(), Variant(true));
    EXPECT_EQ(fld.DefaultValue(), Variant("0"));
    Recordset rs = db.OpenRecordset("TidxFonts");
    EXPECT_EQ(rs.Fields("L1033").Value().AsText(), "Schrift");
    EXPECT_EQ(rs.Fields("Size").Value().AsLong(), 11);
    rs.FindFirst("Name = 'Neu'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("L1033").Value(), Variant("0"));
}

TEST_F(RecordsetWriteTest, ADatabaseLeftOpenLendsNothingToTheNextOpenOfItsPath) {
    // A run that stopped early leaves its database open; the next run copies a new file to the
    // same path and opens it. It must see the new file, not the old handle's pages.
    Database left_open = engine_.OpenDatabase(path_);
    Recordset old_set = left_open.OpenRecordset("TidxFonts");
    const std::string fresh = testlib::DatabaseBuilder(dir_.File("fresh.ovs"))
                                  .Table(testlib::NewTable("TidxFonts")
                                             .AutoId("ID")
                                             .Text("Name", 20)
                                             .Long("Size")
                                             .Memo("Remark")
                                             .IndexOn("Name"))
                                  .Rows({{"Tahoma", 9, Variant()}})
                                  .Build();
    // Remove, then copy: copy_file's overwrite fails on an existing target in mingw's libstdc++ 12.
    std::error_code removed;
    std::filesystem::remove(path_, removed);
    if (removed) {
        // Windows keeps an open file's name: nothing can take its place, so no open can mix the two.
        GTEST_SKIP() << "the open database cannot be replaced here: " << removed.message();
    }
    std::filesystem::copy_file(fresh, path_);
    {
        Database db = engine_.OpenDatabase(path_);
        Recordset rs = db.OpenRecordset("TidxFonts");
        EXPECT_EQ(rs.RecordCount(), 1);
        rs.AddNew();
        EXPECT_EQ(rs.Fields("ID").Value().AsLong(), 2);
        rs.Fields("Name") = Variant("Verdana");
        rs.Update();
        db.Close();
    }
    auto file = DatabaseFile::Open(DefaultFileSystem(), path_, false);
    ASSERT_TRUE(file.ok()) << file.status().ToString();
    EXPECT_EQ((*file)->Check(), std::vector<std::string>{});
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Tahoma", "Verdana"}));
}

// Access files carry flag 0x40 on Text, Date, Currency and Integer columns; only on a GUID column
// does it make the engine fill in the value.
TEST(RecordsetFlag40, OnlyGuidColumnsAreFilledIn) {
    testlib::TempDir dir;
    const std::string path = dir.File("flag40.ovs");
    {
        auto file = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(file->CreateTable(testlib::NewTable("T")
                                          .Column("Code", jet::ColumnType::kText, 40, 0x40)
                                          .Column("At", jet::ColumnType::kDateTime, 8, 0x40)
                                          .Column("Price", jet::ColumnType::kCurrency, 8, 0x40)
                                          .Column("Count", jet::ColumnType::kInteger, 2, 0x40)
                                          .Column("Key", jet::ColumnType::kGuid, 16, 0x40)
                                          .def())
                        .ok());
    }
    DBEngine engine;
    {
        Database db = engine.OpenDatabase(path);
        Recordset rs = db.OpenRecordset("T");
        rs.AddNew();
        for (const char* name : {"Code", "At", "Price", "Count"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(rs.Fields(name).Value().IsNull());  // no GUID put there
        }
        EXPECT_FALSE(rs.Fields("Key").Value().IsNull());
        rs.Fields("Code") = Variant("A-1");
        rs.Fields("At") = Variant(45000.5);
        rs.Fields("Price") = Variant(2.5);
        rs.Fields("Count") = Variant(7);
        EXPECT_EQ(ErrorOf([&] { rs.Fields("Key") = Variant(1); }), 3164);
        rs.Update();
        db.Close();
    }
    Database db = engine.OpenDatabase(path);
    Recordset rs = db.OpenRecordset("T");
    ASSERT_FALSE(rs.AtEOF());
    EXPECT_EQ(rs.Fields("Code").Value().AsText(), "A-1");
    EXPECT_EQ(rs.Fields("At").Value().AsDouble(), 45000.5);
    EXPECT_EQ(rs.Fields("Price").Value().AsDouble(), 2.5);
    EXPECT_EQ(rs.Fields("Count").Value().AsLong(), 7);
    EXPECT_FALSE(rs.Fields("Key").Value().IsNull());
}

}  // namespace
}  // namespace jet::dao
