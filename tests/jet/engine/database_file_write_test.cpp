// The write side of DatabaseFile: rows replaced in place, moved within their page and to other
// pages, long values in every form, column rules that refuse a row without touching the file,
// columns added to tables that hold rows, and column properties. Every test reopens the file with
// a fresh engine and runs the consistency check (which walks every index against the rows).
#include <gtest/gtest.h>

#include <filesystem>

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

// Records each line of the check as a failure of its own without stopping, so one run shows all
// the problems found.
void ExpectSound(jet::DatabaseFile& db) {
    for (const std::string& line : db.Check()) ADD_FAILURE() << line;
}

Value Text(const std::string& s) { return Value::Text(s); }

// A row id handed out by an insert must go on finding its row, whether an update rewrites it in
// place, repacks its page or moves it to another page. The expected vector mirrors each change and
// is compared with the reopened file at the end.
TEST(DatabaseFileWrite, UpdatedRowsKeepTheirIdsWhereverTheBytesGo) {
    testlib::TempDir dir;
    const std::string path = dir.File("u.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    ASSERT_TRUE(db->CreateTable(NewTable("T")
                                    .AutoId("ID")
                                    .Column("Name", ColumnType::kText, 510)
                                    .Column("Note", ColumnType::kMemo)
                                    .Index("Name", {1})
                                    .def())
                    .ok());
    const jet::schema::TableDefinition& t = *db->Table("T").value();
    // 40 rows of 90 characters fill most of one page.
    std::vector<jet::RowId> ids;
    std::vector<jet::Row> expected;
    for (int i = 0; i < 40; ++i) {
        jet::Row row = {Value(), Text("name " + std::to_string(i) + std::string(84, 'a')), Value()};
        ids.push_back(db->InsertRow(t, row).value());
        // The insert was given Null for the ID, but the stored row has the drawn number, so the
        // expected copy is filled in: row 0 has ID 1, row 39 has ID 40.
        row[0] = Value::Long(i + 1);
        expected.push_back(row);
    }
    // row is the zero-based position in ids and expected; the row's ID is one higher.
    struct Case {
        int row;
        Value name;
        Value note;
        const char* why;
    };
    const std::string long_text(200, 'b');
    // The order matters for row 9: its memo goes from one long-value row to a chain and then to
    // Null, so each step has to replace the form left by the step before.
    const Case cases[] = {
        {3, Text("short"), Value(), "shorter: rewritten in place, padded"},
        {5, Text("longer " + long_text), Value(), "longer, the page has room once repacked"},
        {7, Text("üöä ÄÖÜ ß"), Text("memo inline"), "umlauts, memo inline"},
        {9, Text("n9"), Text(std::string(2000, 'm')), "memo on one long-value row"},
        {9, Text("n9"), Text(std::string(9000, 'c')), "memo replaced by a chain"},
        {9, Text("n9"), Value(), "memo back to Null"},
        {11, Text(std::string(255, 'z')), Text(std::string(300, 'q')), "longest name"},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.why);
        jet::Row row = {Value::Long(c.row + 1), c.name, c.note};
        // Every other case hands in the row as stored, as a record set that holds it does: the
        // index entries and long values it replaces must be taken out all the same.
        if (k % 2 == 0) {
            ASSERT_TRUE(db->UpdateRow(t, ids[c.row], row).ok());
        } else {
            ASSERT_TRUE(db->UpdateRow(t, ids[c.row], row, db->ReadRow(t, ids[c.row]).value()).ok());
        }
        expected[c.row] = row;
        // Read through the original id straight after the update, so a failure is traced to its
        // own case and not first seen at the end.
        EXPECT_EQ(db->ReadRow(t, ids[c.row]).value(), row);
    }
    // Fill the page, then grow a row past what the page can hold: it moves to another page.
    for (int i = 40; i < 44; ++i) {
        jet::Row row = {Value(), Text("filler " + std::to_string(i)), Value()};
        ids.push_back(db->InsertRow(t, row).value());
        row[0] = Value::Long(i + 1);
        expected.push_back(row);
    }
    // These four rows were not touched by the cases and still have 90-character names. Each grows
    // to a 250-character name and a 60-character memo, which the filled page cannot take in.
    for (int r : {0, 1, 2, 4}) {
        jet::Row row = {Value::Long(r + 1), Text(std::string(250, char('k' + r))),
                        Text(std::string(60, 'p'))};
        ASSERT_TRUE(db->UpdateRow(t, ids[r], row).ok());
        expected[r] = row;
    }
    // Row 0 has already been moved once. Growing it again checks that its first id still leads to
    // the newest place, here and after reopening.
    jet::Row again = {Value::Long(1), Text(std::string(255, 'y')), Text("moved twice")};
    ASSERT_TRUE(db->UpdateRow(t, ids[0], again).ok());
    expected[0] = again;
    db.reset();

    auto reopened = Reopen(path);
    ASSERT_NE(reopened, nullptr);
    // The comparison includes order: rows must come back in the order they were inserted, although
    // some were moved to other pages.
    EXPECT_EQ(AllRows(*reopened, "T"), expected);
    const jet::schema::TableDefinition& t2 = *reopened->Table("T").value();
    // 40 rows plus 4 fillers. Updates and moves must not change the count.
    EXPECT_EQ(t2.row_count, 44u);
    EXPECT_EQ(reopened->ReadRow(t2, ids[0]).value(), again);
    ExpectSound(*reopened);
}

// Replaces one row's memo 50 times with a value of the same length. The file can stay small only
// if the space of each old value is used again.
TEST(DatabaseFileWrite, ReplacedLongValuesGiveTheirSpaceBack) {
    testlib::TempDir dir;
    const std::string path = dir.File("lv.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    ASSERT_TRUE(db->CreateTable(NewTable("T").AutoId("ID").Column("Note", ColumnType::kMemo).def()).ok());
    const jet::schema::TableDefinition& t = *db->Table("T").value();
    jet::RowId id = db->InsertRow(t, {Value(), Text(std::string(1500, 'a'))}).value();
    // Measured after the first insert, so the pages needed for one row and its memo are already
    // included.
    auto size_before = std::filesystem::file_size(path);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(db->UpdateRow(t, id, {Value::Long(1), Text(std::string(1500, char('b' + i % 20)))}).ok());
    }
    // Fifty 1500-byte values would take about 19 pages if nothing were reused.
    EXPECT_LE(std::filesystem::file_size(path), size_before + 2 * 4096);
    db.reset();
    auto reopened = Reopen(path);
    // The last update has i = 49, and 49 % 20 is 9, so the memo must consist of the letter k. Each
    // update uses another letter than the one before, so a stale value would show.
    EXPECT_EQ(AllRows(*reopened, "T"),
              (std::vector<jet::Row>{{Value::Long(1), Text(std::string(1500, char('b' + 49 % 20)))}}));
    ExpectSound(*reopened);
}

// Each refused row must give its own error number and leave the file byte for byte the same, for
// inserts as well as updates.
TEST(DatabaseFileWrite, ColumnRulesRefuseARowAndLeaveTheFileAsItWas) {
    testlib::TempDir dir;
    const std::string path = dir.File("r.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    // Properties in the builder apply to the column named just before: Code gets the required rule
    // and Label the rule against zero-length text.
    jet::schema::ColumnProperties required;
    required.required = true;
    jet::schema::ColumnProperties no_empty;
    no_empty.allow_zero_length = false;
    ASSERT_TRUE(db->CreateTable(NewTable("T")
                                    .AutoId("ID")
                                    .Column("Code", ColumnType::kText, 20)
                                    .Properties(required)
                                    .Column("Label", ColumnType::kText, 100)
                                    .Properties(no_empty)
                                    .Column("Note", ColumnType::kMemo)
                                    .Index("Code", {1}, 0x81)
                                    .def())
                    .ok());
    const jet::schema::TableDefinition& t = *db->Table("T").value();
    // The row that has to survive the refusals. Its Code a1 is also the key that the duplicate
    // case collides with.
    ASSERT_TRUE(db->InsertRow(t, {Value(), Text("a1"), Text("x"), Text(std::string(5000, 'n'))}).ok());
    const std::vector<uint8_t> before = testlib::ReadAll(path);

    struct Case {
        jet::Row row;
        ErrorNumber number;
        const char* why;
    };
    // Each row breaks just one rule, so the expected number does not depend on the order in which
    // rules are tested. Code is declared with 20 bytes, room for 10 characters, so 11 are too
    // many.
    const Case cases[] = {
        {{Value(), Text("01234567890"), Text("x"), Value()},
         ErrorNumber::kFieldTooSmall,
         "11 characters in Text(10)"},
        {{Value(), Value(), Text("x"), Value()}, ErrorNumber::kNullInRequired, "Null in a required column"},
        {{Value(), Text("b"), Text(""), Value()}, ErrorNumber::kZeroLength, "zero-length text not allowed"},
        {{Value(), Text("A1"), Text("x"), Text(std::string(9000, 'w'))},
         ErrorNumber::kDuplicateKey,
         "duplicate in a unique index (keys ignore case), with a long value that would be written first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto id = db->InsertRow(t, c.row);
        ASSERT_FALSE(id.ok());
        EXPECT_EQ(id.status().number(), c.number) << id.status().ToString();
        // Compares the whole file and not just the rows, so a leftover page, a changed counter or
        // an orphaned long value would be noticed too.
        EXPECT_EQ(testlib::ReadAll(path), before);
    }
    // The same rules hold for a row being replaced.
    jet::RowId first{};
    // Returning false ends the scan after the first row, which is the a1 row, the only one in the
    // table.
    ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId id, const jet::Row&) {
                      first = id;
                      return false;
                  }).ok());
    auto status = db->UpdateRow(t, first, {Value::Long(1), Value(), Text("x"), Value()});
    EXPECT_EQ(status.number(), ErrorNumber::kNullInRequired);
    EXPECT_EQ(testlib::ReadAll(path), before);

    // A refused row burns nothing the next good row needs: it gets the next free number.
    auto id = db->InsertRow(t, {Value(), Text("b2"), Text("y"), Value()});
    ASSERT_TRUE(id.ok()) << id.status().ToString();
    EXPECT_EQ(db->ReadRow(t, *id).value()[1], Text("b2"));
    db.reset();
    auto reopened = Reopen(path);
    // Only a1 and b2 are left; none of the refused rows may appear.
    EXPECT_EQ(AllRows(*reopened, "T").size(), 2u);
    ExpectSound(*reopened);
}

// Works in three stages, each with its own open of the file: create 20 rows, add columns and write
// to them, then read everything back. What the last stage sees can only come from the file.
TEST(DatabaseFileWrite, AddedColumnsReadNullInOldRowsAndCarryTheirProperties) {
    testlib::TempDir dir;
    const std::string path = dir.File("c.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(
            db->CreateTable(NewTable("Lang").AutoId("ID").Column("Name", ColumnType::kText, 100).def()).ok());
        const jet::schema::TableDefinition& t = *db->Table("Lang").value();
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(db->InsertRow(t, {Value(), Text("row " + std::to_string(i))}).ok());
    }
    {
        auto db = Reopen(path, true);
        jet::schema::ColumnDef text = testlib::TextColumn("Deutsch", 510, true);
        text.properties.required = false;
        // The default value is a text of two quote characters, not an empty string, and must come
        // back exactly so after reopening.
        text.properties.default_value = "\"\"";
        ASSERT_TRUE(db->AddColumn("Lang", text).ok());
        jet::schema::ColumnDef memo;
        memo.name = "Remark";
        memo.type = ColumnType::kMemo;
        ASSERT_TRUE(db->AddColumn("Lang", memo).ok());
        jet::schema::ColumnDef number;
        number.name = "Flags";
        number.type = ColumnType::kLong;
        ASSERT_TRUE(db->AddColumn("Lang", number).ok());
        // A second column of the same name is refused; the count of five columns after reopening
        // confirms that it left nothing behind.
        EXPECT_EQ(db->AddColumn("Lang", number).number(), ErrorNumber::kFieldExists);
        jet::schema::ColumnProperties later;
        later.allow_zero_length = false;
        // Sets a property on a column that already exists. The refused row below, with its empty
        // Remark, shows that the rule applies at once in the same open object.
        ASSERT_TRUE(db->SetColumnProperties("Lang", "Remark", later).ok());
        const jet::schema::TableDefinition& t = *db->Table("Lang").value();
        // Values follow the columns in the order they were added: ID, Name, Deutsch, Remark,
        // Flags.
        ASSERT_TRUE(db->InsertRow(t, {Value(), Text("new"), Text("neu"), Text(std::string(3000, 'r')),
                                      Value::Long(7)})
                        .ok());
        EXPECT_EQ(db->InsertRow(t, {Value(), Text("bad"), Text("x"), Text(""), Value()}).status().number(),
                  ErrorNumber::kZeroLength);
        // Rows written before the columns existed take values in them (the merge fills new language
        // columns this way): each grows past its old length.
        std::vector<jet::RowId> old_ids;
        ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId id, const jet::Row& r) {
                          // rfind with position 0 tests for a prefix, so this picks the 20
                          // original rows and leaves out the one named new.
                          if (r[1].text().rfind("row ", 0) == 0) old_ids.push_back(id);
                          return true;
                      }).ok());
        ASSERT_EQ(old_ids.size(), 20u);
        // Only every second row is updated, so the file ends up with old rows that have values in
        // the new columns next to old rows still in their short form.
        for (size_t i = 0; i < old_ids.size(); i += 2) {
            jet::Row r = db->ReadRow(t, old_ids[i]).value();
            r[2] = Text("Übersetzung " + std::to_string(i));
            r[4] = Value::Long(static_cast<int32_t>(i));
            ASSERT_TRUE(db->UpdateRow(t, old_ids[i], r).ok());
        }
    }
    auto db = Reopen(path);
    std::vector<jet::Row> rows = AllRows(*db, "Lang");
    ASSERT_EQ(rows.size(), 21u);
    // Row 0 was updated with i = 0, so its Flags must be a stored zero, which is different from
    // Null. Remark was not set and stays Null.
    EXPECT_EQ(rows[0],
              (jet::Row{Value::Long(1), Text("row 0"), Text("Übersetzung 0"), Value(), Value::Long(0)}));
    // Row 1 was skipped by the update loop, so all three added columns must read as Null.
    EXPECT_EQ(rows[1], (jet::Row{Value::Long(2), Text("row 1"), Value(), Value(), Value()}));
    // ID 21 follows the 20 original rows. The refused row named bad is missing from the total of
    // 21.
    EXPECT_EQ(rows[20], (jet::Row{Value::Long(21), Text("new"), Text("neu"), Text(std::string(3000, 'r')),
                                  Value::Long(7)}));
    const jet::schema::TableDefinition& t = *db->Table("Lang").value();
    ASSERT_EQ(t.columns.size(), 5u);
    EXPECT_EQ(t.columns[2].properties.allow_zero_length, true);
    EXPECT_EQ(t.columns[2].properties.required, false);
    EXPECT_EQ(t.columns[2].properties.default_value, "\"\"");
    EXPECT_EQ(t.columns[3].properties.allow_zero_length, false);
    ExpectSound(*db);
}

// No single memo here is long; it is their sum that does not fit. The insert can succeed only if
// the engine stores some of the values outside the row.
TEST(DatabaseFileWrite, ShortLongValuesLeaveTheRowWhenItWouldBeTooLong) {
    testlib::TempDir dir;
    const std::string path = dir.File("m.ovs");
    NewTable memos("Memos");
    memos.AutoId("ID");
    for (int c = 0; c < 60; ++c) memos.Column("M" + std::to_string(c), ColumnType::kMemo);
    // One Null for the AutoNumber and 60 memos, matching the 61 columns.
    jet::Row row(61);
    // Neighbouring columns get different letters (column 1 is all b, column 2 all c), so values
    // swapped between adjacent columns would be noticed.
    for (size_t k = 1; k < row.size(); ++k) row[k] = Text(std::string(60, char('a' + k % 26)));
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(db->CreateTable(memos.def()).ok());
        // 60 values of 62 stored bytes inline would make a 4,500-byte row.
        auto id = db->InsertRow(*db->Table("Memos").value(), row);
        ASSERT_TRUE(id.ok()) << id.status().ToString();
    }
    auto db = Reopen(path);
    // Fills in the drawn ID, so that the row as handed in equals the row as read.
    row[0] = Value::Long(1);
    EXPECT_EQ(AllRows(*db, "Memos"), std::vector<jet::Row>{row});
    ExpectSound(*db);
}

// Uses a GUID column as the AutoNumber: Null on insert asks for a new GUID, while Null on update
// keeps the one already there.
TEST(DatabaseFileWrite, AutoNumberGuidsAreDrawnForNewRows) {
    testlib::TempDir dir;
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), dir.File("g.ovs")).value();
    ASSERT_TRUE(
        db->CreateTable(
              NewTable("G").Column("Key", ColumnType::kGuid, 16, 0x40).Column("N", ColumnType::kLong).def())
            .ok());
    const jet::schema::TableDefinition& t = *db->Table("G").value();
    jet::RowId a = db->InsertRow(t, {Value(), Value::Long(1)}).value();
    jet::RowId b = db->InsertRow(t, {Value(), Value::Long(2)}).value();
    Value ga = db->ReadRow(t, a).value()[0], gb = db->ReadRow(t, b).value()[0];
    // Checks the kind first, as the comparison below is only meaningful if a GUID was really
    // drawn.
    ASSERT_EQ(ga.kind(), Value::Kind::kGuid);
    EXPECT_NE(ga, gb);
    // An update that leaves the key Null keeps the row's GUID.
    ASSERT_TRUE(db->UpdateRow(t, a, {Value(), Value::Long(3)}).ok());
    EXPECT_EQ(db->ReadRow(t, a).value()[0], ga);
}

// Adds columns to a table with rows until its definition takes more than one page, then checks old
// and new rows through the continued definition.
TEST(DatabaseFileWrite, ADefinitionThatOutgrowsItsPageContinuesOnANewOne) {
    testlib::TempDir dir;
    const std::string path = dir.File("wide.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(
            db->CreateTable(NewTable("Wide").AutoId("ID").Column("Name", ColumnType::kText, 100).def()).ok());
        const jet::schema::TableDefinition& t = *db->Table("Wide").value();
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(db->InsertRow(t, {Value(), Text("r" + std::to_string(i))}).ok());
        // 40 columns with 60-character names need about 6 KB of definition.
        for (int c = 0; c < 40; ++c) {
            // The 50 filler characters bring each name to 60 or 61, so the names alone push the
            // definition past one page.
            std::string name = "Sprache_" + std::to_string(c) + "_" + std::string(50, 'x');
            ASSERT_TRUE(db->AddColumn("Wide", testlib::TextColumn(name, 100, true)).ok()) << c;
        }
        const jet::schema::TableDefinition& wide = *db->Table("Wide").value();
        // 2 + 40 = 42 values. The ID and Name stay Null, and the rest are named after their
        // position, so the last column, 41, holds v41.
        jet::Row row(wide.columns.size());
        for (size_t k = 2; k < row.size(); ++k) row[k] = Text("v" + std::to_string(k));
        ASSERT_TRUE(db->InsertRow(wide, row).ok());
    }
    auto db = Reopen(path);
    const jet::schema::TableDefinition& t = *db->Table("Wide").value();
    EXPECT_EQ(t.columns.size(), 42u);
    // Confirms that the test reached its case: with a single page, the continuation would not have
    // been tried.
    EXPECT_GE(t.tdef_pages.size(), 2u);
    std::vector<jet::Row> rows = AllRows(*db, "Wide");
    ASSERT_EQ(rows.size(), 11u);
    // Column 41 was added last. A row from before it existed reads Null there, while the row
    // written afterwards has its value.
    EXPECT_TRUE(rows[0][41].is_null());
    EXPECT_EQ(rows[10][41], Text("v41"));
    ExpectSound(*db);
}

}  // namespace

namespace {

// New Text and Memo columns take the sort order page 0 names as the database's default (here set
// to 2052, Chinese PRC, by flipping the masked bytes: the mask is a key stream, so a bit flipped in
// the stored byte flips the same bit of the value); a column that names its own order keeps it.
TEST(DatabaseFileWrite, NewTextColumnsTakeTheDatabasesDefaultSortOrder) {
    testlib::TempDir dir;
    const std::string path = dir.File("prc.mdb");
    ASSERT_TRUE(jet::create::CreateEmptyDatabase(jet::DefaultFileSystem(), path, 45000.0).ok());
    std::vector<uint8_t> bytes = testlib::ReadAll(path);
    const uint16_t general = 0x0409, prc = 0x0804;
    // general ^ prc is 0x0C0D, so the low byte is changed by 0x0D and the high byte by 0x0C, low
    // byte first. If the stored byte is v ^ k, the XOR gives (v ^ general ^ prc) ^ k, which is prc
    // ^ k when v was general. The key byte k need not be known.
    bytes[0x6E] ^= static_cast<uint8_t>((general ^ prc) & 0xFF);
    bytes[0x6F] ^= static_cast<uint8_t>((general ^ prc) >> 8);
    testlib::WriteAll(path, bytes);
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true).value();
        jet::schema::TableDefinition t = NewTable("TidxTexts")
                                             .Column("Name", ColumnType::kText, 100)
                                             .Column("Remark", ColumnType::kMemo)
                                             .Column("Code", ColumnType::kText, 20)
                                             .Column("Number", ColumnType::kLong)
                                             .def();
        // The other columns leave their order unset, so this is the one that must not be given the
        // default.
        t.columns[2].sort_order = general;  // its own order
        ASSERT_TRUE(db->CreateTable(t).ok());
        // Covers the second way a column comes into being: added to an existing table and not part
        // of CreateTable.
        ASSERT_TRUE(db->AddColumn("TidxTexts", testlib::TextColumn("Added", 40, std::nullopt)).ok());
    }
    // Opened again, so the sort orders compared below were read from the file.
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false).value();
    const jet::schema::TableDefinition& t = *db->Table("TidxTexts").value();
    const std::vector<std::pair<const char*, uint16_t>> kExpected = {
        {"Name", prc}, {"Remark", prc}, {"Code", general}, {"Added", prc}};
    for (const auto& [name, order] : kExpected) EXPECT_EQ(t.FindColumn(name)->sort_order, order) << name;
    // The system tables of the new database keep General.
    EXPECT_EQ(db->Table("MSysObjects").value()->FindColumn("Name")->sort_order, general);
}

}  // namespace
