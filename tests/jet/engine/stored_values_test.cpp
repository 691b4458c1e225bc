// Values and names as Jet keeps them: fixed-length Text padded with blanks, dates only within Jet's
// calendar, table and column names that ignore case in every script. Each test reopens the file with
// a fresh engine.
#include <gtest/gtest.h>

#include <limits>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/database_rows.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::ErrorNumber;
using jet::Value;
using testlib::NewTable;

using testlib::AllRows;
using testlib::Reopen;

TEST(StoredValues, FixedLengthTextIsPaddedWithBlanks) {
    testlib::TempDir dir;
    const std::string path = dir.File("fixed.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        // Text(8), fixed (flag 0x01), beside a variable Text column and indexed.
        ASSERT_TRUE(db->CreateTable(NewTable("T")
                                        .AutoId("ID")
                                        .Column("Code", ColumnType::kText, 16, 0x01)
                                        .Column("Name", ColumnType::kText, 40)
                                        .Index("Code", {1})
                                        .def())
                        .ok());
        const auto& t = *db->Table("T").value();
        ASSERT_TRUE(t.columns[1].is_fixed());
        for (const char* code : {"ab", "", "achtzehn", "äöü"})
            ASSERT_TRUE(db->InsertRow(t, {Value(), Value::Text(code), Value::Text("n")}).ok()) << code;
        EXPECT_EQ(db->InsertRow(t, {Value(), Value::Text("neun Zeic"), Value()}).status().number(),
                  ErrorNumber::kFieldTooSmall);
        // An update that shortens the value pads it again.
        jet::RowId first{};
        ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId id, const jet::Row&) {
                          first = id;
                          return false;
                      }).ok());
        ASSERT_TRUE(db->UpdateRow(t, first, {Value::Long(1), Value::Text("x"), Value::Text("n")}).ok());
    }
    auto db = Reopen(path);
    const std::vector<jet::Row> rows = AllRows(*db, "T");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][1], Value::Text("x       "));
    EXPECT_EQ(rows[1][1], Value::Text("        "));
    EXPECT_EQ(rows[2][1], Value::Text("achtzehn"));
    EXPECT_EQ(rows[3][1], Value::Text("äöü     "));
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;  // keys ignore the blanks
}

TEST(StoredValues, DatesOutsideJetsCalendarAreRefused) {
    testlib::TempDir dir;
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), dir.File("d.ovs")).value();
    ASSERT_TRUE(db->CreateTable(NewTable("T").AutoId("ID").Column("At", ColumnType::kDateTime).def()).ok());
    const auto& t = *db->Table("T").value();
    struct Case {
        double days;
        bool stored;
        const char* why;
    };
    const Case cases[] = {
        {-657434.0, true, "100-01-01, the first day"},
        {-657434.999, true, "100-01-01 23:58 (times count away from zero before 1899)"},
        {-657435.0, false, "99-12-31"},
        {-693594.0, false, "the year 0"},
        {2958465.999, true, "9999-12-31 23:58"},
        {2958466.0, false, "10000-01-01"},
        {0.0, true, "1899-12-30"},
        {std::numeric_limits<double>::quiet_NaN(), false, "not a number"},
        {std::numeric_limits<double>::infinity(), false, "infinite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto id = db->InsertRow(t, {Value(), Value::DateTime(c.days)});
        EXPECT_EQ(id.ok(), c.stored);
        if (!c.stored) {
            EXPECT_EQ(id.status().number(), ErrorNumber::kInvalidOperation);
        }
    }
}

// Table names stay in Latin Extended-A here: the catalog's name index holds them.
TEST(StoredValues, NamesIgnoreCaseInEveryScript) {
    testlib::TempDir dir;
    const std::string path = dir.File("n.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(
            db->CreateTable(NewTable("Łódź").AutoId("ID").Column("Код", ColumnType::kLong).def()).ok());
        EXPECT_FALSE(db->CreateTable(NewTable("ŁÓDŹ").AutoId("ID").def()).ok());
        EXPECT_EQ(db->AddColumn("łÓdŹ", testlib::TextColumn("КОД", 20, true)).number(),
                  ErrorNumber::kFieldExists);
        EXPECT_EQ(db->AddColumn("łÓdŹ", testlib::TextColumn("код", 20, true)).number(),
                  ErrorNumber::kFieldExists);
        EXPECT_TRUE(db->AddColumn("łÓdŹ", testlib::TextColumn("Κωδικός", 20, true)).ok());
    }
    auto db = Reopen(path);
    auto t = db->Table("ŁóDź");
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    EXPECT_EQ((*t)->name, "Łódź");
    EXPECT_EQ((*t)->columns.size(), 3u);
    EXPECT_NE((*t)->FindColumn("кОд"), nullptr);
    EXPECT_NE((*t)->FindColumn("ΚΩΔΙΚΌΣ"), nullptr);
}

// A real file stores 10248 as its last AutoNumber while its highest ID is 11077. New rows continue
// after the highest number, whether the number is taken at insert or handed out first (AddNew).
TEST(StoredValues, AStaleAutoNumberCounterContinuesAfterTheHighestNumber) {
    for (bool handed_out_first : {false, true}) {
        SCOPED_TRACE(handed_out_first ? "NextAutoNumber, then the row" : "Null AutoNumber at insert");
        testlib::TempDir dir;
        const std::string path = dir.File("stale.ovs");
        uint32_t tdef_page = 0;
        {
            auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
            ASSERT_TRUE(
                db->CreateTable(NewTable("T").AutoId("ID").Column("N", ColumnType::kLong).def()).ok());
            const auto& t = *db->Table("T").value();
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(db->InsertRow(t, {Value(), Value::Long(i)}).ok());
            tdef_page = t.tdef_page;
        }
        // The counter at TDEF offset 0x14 put back to 2.
        std::vector<uint8_t> bytes = testlib::ReadAll(path);
        bytes[tdef_page * 4096 + 0x14] = 2;
        testlib::WriteAll(path, bytes);

        auto db = Reopen(path, true);
        const auto& t = *db->Table("T").value();
        jet::Row row = {Value(), Value::Long(9)};
        if (handed_out_first) row[0] = Value::Long(db->NextAutoNumber(t).value());
        auto id = db->InsertRow(t, row);
        ASSERT_TRUE(id.ok()) << id.status().ToString();
        EXPECT_EQ(db->ReadRow(t, *id).value()[0], Value::Long(6));
        ASSERT_EQ(db->Notes().size(), 1u);
        EXPECT_NE(db->Notes()[0].find("counter 2 was behind the highest number 5"), std::string::npos)
            << db->Notes()[0];
        db.reset();
        EXPECT_EQ(testlib::ReadAll(path)[tdef_page * 4096 + 0x14], 6);  // the file's counter follows
    }
}

// A "~" name without a system flag is a user table to Access's listing and to mdbtools alike.
TEST(StoredValues, ATildeTableIsAUserTable) {
    testlib::TempDir dir;
    const std::string path = dir.File("t.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(db->CreateTable(NewTable("~Entwurf").AutoId("ID").def()).ok());
    }
    auto db = Reopen(path);
    int found = 0;
    for (const jet::CatalogEntry& e : db->Catalog()) {
        if (e.name != "~Entwurf") continue;
        ++found;
        EXPECT_FALSE(e.system);
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
