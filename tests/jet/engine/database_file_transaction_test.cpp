// Transactions of DatabaseFile: held pages stay out of the file until the commit, a rollback leaves
// the file byte-identical and the object's own state (counters, columns, tables) as the file holds
// it, and a commit cut off after any page write leaves a file that opens with every row saved
// before the transaction intact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/cut_off_file_system.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::Value;
using testlib::NewTable;

// Name is column 1 and Note is column 2, so rows can be addressed by position, and the Name index
// is real_indexes[1]. The 510 is a byte limit: at two bytes a character it allows 255 characters.
// The Name index refuses duplicates, which the test of failed writes relies on.
jet::schema::TableDefinition Texts() {
    return NewTable("Texts")
        .AutoId("ID")
        .Column("Name", ColumnType::kText, 510)
        .Column("Note", ColumnType::kMemo)
        .Index("Name", {1}, 0x81)
        .def();
}

// Long enough names and memos that a few hundred rows take data, long-value and index pages.
jet::Row TextRow(int i) {
    // The leading Null lets the engine draw the AutoNumber, so in a table filled in order row i
    // gets ID i + 1. The result depends on i alone, which lets a test rebuild the expected row
    // later. Every seventh row has a memo that grows with i: 937 characters at i = 49, but 8,672
    // at i = 644, more than one 4096-byte page holds.
    return {Value(), Value::Text("Text " + std::to_string(i) + std::string(60, 'x')),
            i % 7 == 0 ? Value::Text(std::string(static_cast<size_t>(300 + i * 13), 'n')) : Value()};
}

// Binary mode keeps the bytes untranslated, so two results can be compared for exact equality. A
// file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the rows in scan order as this object sees them, held changes included. Failures are
// recorded with EXPECT because ASSERT macros need a function that returns void; a missing table
// gives an empty vector.
std::vector<jet::Row> Rows(jet::DatabaseFile& db, const char* table = "Texts") {
    std::vector<jet::Row> rows;
    auto t = db.Table(table);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    if (!t.ok()) return rows;
    jet::Status scanned = db.ScanRows(**t, [&](jet::RowId, const jet::Row& r) {
        rows.push_back(r);
        return true;
    });
    EXPECT_TRUE(scanned.ok()) << scanned.ToString();
    return rows;
}

// Opens a second, read-only object on the path, so the result shows what is in the file even while
// a writer on the same path still holds changes in memory.
std::vector<jet::Row> StoredRows(const std::string& path) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    EXPECT_TRUE(db.ok()) << db.status().ToString();
    return db.ok() ? Rows(**db) : std::vector<jet::Row>{};
}

class TransactionTest : public ::testing::Test {
 protected:
    // Saves 50 rows with IDs 1 to 50 outside any transaction, then lets go of the database, so
    // each test opens the file itself. GoogleTest builds a new fixture for each test, so one
    // test's changes do not reach the next.
    void SetUp() override {
        path_ = dir_.File("t.ovs");
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path_).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(db->InsertRow(t, TextRow(i)).ok());
    }
    testlib::TempDir dir_;
    std::string path_;
};

TEST_F(TransactionTest, HeldRowsReachTheFileOnlyAtCommitAndThenPassTheCheck) {
    const std::string before = Bytes(path_);
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path_, true).value();
    const jet::schema::TableDefinition& t = *db->Table("Texts").value();
    ASSERT_TRUE(db->BeginTransaction().ok());
    EXPECT_TRUE(db->in_transaction());
    // Adds 600 rows, IDs 51 to 650. That is enough to spread the held changes over many data,
    // long-value and index pages.
    for (int i = 50; i < 650; ++i) ASSERT_TRUE(db->InsertRow(t, TextRow(i)).ok());
    // The ids are gathered first and the update follows, so the table does not change under a
    // running scan. ids[3] is the row with i = 3, whose Note starts as Null because 3 is not a
    // multiple of 7.
    std::vector<jet::RowId> ids;
    ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId id, const jet::Row&) {
                      ids.push_back(id);
                      return true;
                  }).ok());
    jet::Row changed = db->ReadRow(t, ids[3]).value();
    changed[2] = Value::Text(std::string(5000, 'e'));  // grows past its page: relocated
    ASSERT_TRUE(db->UpdateRow(t, ids[3], changed).ok());

    // This object reads its held changes, indexes included (the writer keeps changed index pages
    // decoded until the commit); the file and its other readers do not see them yet.
    EXPECT_EQ(Rows(*db).size(), 650u);
    size_t in_name_index = 0;
    // The callback counts entries; its result is true from the first call on, so the walk goes
    // through the whole index.
    ASSERT_TRUE(
        db->ForEachIndexEntry(t, t.real_indexes[1], [&](jet::RowId) { return ++in_name_index > 0; }).ok());
    EXPECT_EQ(in_name_index, 650u);
    // Check returns one line for each problem, so empty means consistent. The streamed front() is
    // evaluated only when the expectation fails, that is, when there is a line to show.
    std::vector<std::string> held_check = db->Check();
    EXPECT_TRUE(held_check.empty()) << held_check.front();
    EXPECT_EQ(Bytes(path_), before);
    EXPECT_EQ(StoredRows(path_).size(), 50u);

    ASSERT_TRUE(db->CommitTransaction().ok());
    EXPECT_FALSE(db->in_transaction());
    // Read while the writer is still open: the rows must be in the file because of the commit
    // itself, not because the object was closed.
    std::vector<jet::Row> stored = StoredRows(path_);
    // Fatal on a mismatch, since the lines below index up to stored[649].
    ASSERT_EQ(stored.size(), 650u);
    EXPECT_EQ(stored[3][2], changed[2]);
    EXPECT_EQ(stored[649][1], TextRow(649)[1]);
    EXPECT_EQ(stored[649][0], Value::Long(650));
    // Lets go of the writer before the file is opened again. t came from this object, so the
    // checks below fetch the definition anew.
    db.reset();
    auto reopened = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path_, false).value();
    // The counters a transaction keeps in memory are in the file after the commit.
    const jet::schema::TableDefinition& stored_table = *reopened->Table("Texts").value();
    EXPECT_EQ(stored_table.row_count, 650u);
    EXPECT_EQ(stored_table.last_auto_number, 650);
    EXPECT_EQ(stored_table.real_indexes[1].unique_entry_count, 650u);
    auto check = reopened->Check();
    EXPECT_TRUE(check.empty()) << check.front();
}

// Mixes 350 new rows with a new column and a new table, so the rollback has to undo row data,
// counters and schema together.
TEST_F(TransactionTest, RollbackLeavesTheFileAsItWasAndTheObjectAsTheFileSays) {
    const std::string before = Bytes(path_);
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path_, true).value();
    const jet::schema::TableDefinition& t = *db->Table("Texts").value();
    ASSERT_TRUE(db->BeginTransaction().ok());
    for (int i = 50; i < 400; ++i) ASSERT_TRUE(db->InsertRow(t, TextRow(i)).ok());
    ASSERT_TRUE(db->AddColumn("Texts", testlib::TextColumn("L1033", 510, true)).ok());
    ASSERT_TRUE(db->CreateTable(NewTable("Extra").AutoId("ID").def()).ok());
    // t was fetched before AddColumn, yet it already shows the fourth column: the definition is
    // changed in place, and the rollback must restore that same object.
    ASSERT_EQ(t.columns.size(), 4u);

    ASSERT_TRUE(db->RollbackTransaction().ok());
    EXPECT_EQ(Bytes(path_), before);
    // Definitions handed out before stay valid and say what the file says.
    EXPECT_EQ(t.columns.size(), 3u);
    EXPECT_EQ(t.row_count, 50u);
    EXPECT_EQ(t.last_auto_number, 50);
    EXPECT_EQ(db->Table("Extra").status().number(), jet::ErrorNumber::kTableNotFound);
    EXPECT_EQ(Rows(*db).size(), 50u);

    // Writing goes on from the state before the transaction, outside one straight to the file.
    ASSERT_TRUE(db->InsertRow(t, TextRow(50)).ok());
    std::vector<jet::Row> stored = StoredRows(path_);
    ASSERT_EQ(stored.size(), 51u);
    // The transaction had used IDs 51 to 400. The next row getting 51 shows that the AutoNumber
    // counter went back along with the rows.
    EXPECT_EQ(stored.back()[0], Value::Long(51));
    db.reset();
    auto check = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path_, false).value()->Check();
    EXPECT_TRUE(check.empty()) << check.front();
}

// Covers calls made in the wrong state and a row refused halfway through. Neither may end the
// transaction or lose what it already holds.
TEST_F(TransactionTest, AFailedWriteKeepsTheTransactionsEarlierRowsAndMisuseIsReported) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path_, true).value();
    const jet::schema::TableDefinition& t = *db->Table("Texts").value();
    EXPECT_EQ(db->CommitTransaction().number(), jet::ErrorNumber::kNoTransaction);
    EXPECT_EQ(db->RollbackTransaction().number(), jet::ErrorNumber::kNoTransaction);
    ASSERT_TRUE(db->BeginTransaction().ok());
    // The refused second begin leaves the first transaction open, which the inserts and the commit
    // below depend on.
    EXPECT_EQ(db->BeginTransaction().number(), jet::ErrorNumber::kTransactionNested);
    ASSERT_TRUE(db->InsertRow(t, TextRow(50)).ok());
    // The same Name again hits the unique index. Only this row is undone, so the commit saves 50 +
    // 1 + 1 = 52 rows.
    EXPECT_EQ(db->InsertRow(t, TextRow(50)).status().number(), jet::ErrorNumber::kDuplicateKey);
    ASSERT_TRUE(db->InsertRow(t, TextRow(51)).ok());
    ASSERT_TRUE(db->CommitTransaction().ok());
    std::vector<jet::Row> stored = StoredRows(path_);
    ASSERT_EQ(stored.size(), 52u);
    EXPECT_EQ(stored[50][1], TextRow(50)[1]);
    EXPECT_EQ(stored[51][1], TextRow(51)[1]);
}

TEST_F(TransactionTest, EveryCutPointOfACommitLeavesTheSavedRowsReadable) {
    const std::vector<jet::Row> saved = StoredRows(path_);
    // Runs the same transaction of 250 inserts on whichever file system it is given and returns
    // the commit's status. The inserts must succeed even with a cut at 0, because their pages are
    // held back until the commit. The database is closed when the lambda returns.
    auto commit = [&](jet::FileSystem& fs, const std::string& path) {
        auto db = jet::DatabaseFile::Open(fs, path, true).value();
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        EXPECT_TRUE(db->BeginTransaction().ok());
        for (int i = 50; i < 300; ++i) EXPECT_TRUE(db->InsertRow(t, TextRow(i)).ok());
        return db->CommitTransaction();
    };
    int writes = 0;
    {
        const std::string path = dir_.File("count.ovs");
        std::filesystem::copy_file(path_, path);
        // A limit this high is not reached, so this run only counts how many page writes a full
        // commit needs. It works on a copy, leaving path_ as the starting point for each cut.
        testlib::CutOffFileSystem unlimited(1 << 30);
        ASSERT_TRUE(commit(unlimited, path).ok());
        writes = unlimited.writes_done();
    }
    ASSERT_GE(writes, 10) << "the commit should write many pages";
    // Each cut allows fewer writes than the full commit needs, so the commit must report an I/O
    // error. With 12 writes, the cuts would run from 0 to 11.
    for (int cut = 0; cut < writes; ++cut) {
        SCOPED_TRACE("page writes before the cut: " + std::to_string(cut));
        const std::string path = dir_.File("cut" + std::to_string(cut) + ".ovs");
        std::filesystem::copy_file(path_, path);
        {
            testlib::CutOffFileSystem fs(cut);
            EXPECT_EQ(commit(fs, path).number(), jet::ErrorNumber::kIoError);
        }
        std::vector<jet::Row> rows = StoredRows(path);
        // Some of the transaction's rows may have arrived, so more rows than before are accepted,
        // but not fewer. The size check also protects std::equal, which would read past the end of
        // a shorter rows vector.
        ASSERT_GE(rows.size(), saved.size());
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), rows.begin()));
        // Each round makes a full copy of the database, so it is deleted before the next one.
        std::filesystem::remove(path);
    }
}

}  // namespace
