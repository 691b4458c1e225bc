// A write cut off part-way, as when the process is killed: each page write of an insert is whole
// or absent, and the pages go out in an order that keeps the file readable after any of them. The
// file must then open, and every row saved before must read back unchanged; the row being added
// may or may not be there. Both by injected failures after each page write (every cut point of
// one insert that allocates data, long-value and index pages); the killed writer process is in
// crash_write_posix_test.cpp and crash_write_win32_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/crash_rows.h"
#include "testlib/engine/cut_off_file_system.h"
#include "testlib/engine/cut_off_insert.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::Value;
using testlib::CutOffFileSystem;
using testlib::NewTable;
using namespace testlib;

TEST(CrashWrite, EveryCutPointOfAnInsertLeavesTheSavedRowsReadable) {
    testlib::TempDir dir;
    const std::string base = dir.File("base.ovs");
    std::vector<jet::Row> saved;
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), base).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        // Enough rows that the next one needs a new data page and splits the index root.
        for (int i = 0; i < 400; ++i) ASSERT_TRUE(db->InsertRow(t, TextRow(i)).ok());
    }
    saved = ReadAllRows(base);
    ASSERT_EQ(saved.size(), 400u);
    // The insert under test: a long memo (a chain of fresh pages) and a new name.
    const jet::Row pending = {Value(), Value::Text("Neu"), Value::Text(std::string(10000, 'c'))};
    int writes = 0;
    {
        std::filesystem::copy_file(base, dir.File("count.ovs"));
        CutOffFileSystem unlimited(1 << 30);
        auto db = jet::DatabaseFile::Open(unlimited, dir.File("count.ovs"), true).value();
        ASSERT_TRUE(db->InsertRow(*db->Table("Texts").value(), pending).ok());
        writes = unlimited.writes_done();
    }
    ASSERT_GE(writes, 5) << "the insert should touch several pages";
    for (int cut = 0; cut < writes; ++cut) {
        SCOPED_TRACE("page writes before the cut: " + std::to_string(cut));
        const std::string path = dir.File("cut" + std::to_string(cut) + ".ovs");
        std::filesystem::copy_file(base, path);
        {
            CutOffFileSystem fs(cut);
            auto db = jet::DatabaseFile::Open(fs, path, true).value();
            EXPECT_FALSE(db->InsertRow(*db->Table("Texts").value(), pending).ok());
        }
        std::vector<jet::Row> rows = ReadAllRows(path);
        ASSERT_GE(rows.size(), saved.size());
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), rows.begin()));
        // A new row, when it made it, is the whole row.
        if (rows.size() > saved.size()) {
            EXPECT_EQ(rows.back()[2], pending[2]);
        }
        // Opened for writing again, the file settles what the cut left: a row without its index
        // entries gets them, and the next row a number that no row holds.
        {
            auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true).value();
            const jet::schema::TableDefinition& t = *db->Table("Texts").value();
            ASSERT_TRUE(db->InsertRow(t, TextRow(999)).ok());
            std::set<int64_t> ids;
            size_t count = 0;
            ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId, const jet::Row& r) {
                              ids.insert(r[0].integer());
                              ++count;
                              return true;
                          }).ok());
            EXPECT_EQ(ids.size(), count) << "an AutoNumber was handed out twice";
            for (const std::string& line : db->Check()) ADD_FAILURE() << line;
        }
        std::filesystem::remove(path);
    }
}

// A file opened for writing and only read (scanned, checked, a number handed out and not used) stays
// byte for byte as it was, even when a killed insert left a row without its index entries: the first
// change settles that, inside its transaction, so a transaction rolled back leaves the file as it was
// and the settling is owed again to the next change, which commits it with its own.
TEST(CrashWrite, TheFirstChangeSettlesACutOffInsertInsideItsTransactionAndOpeningWritesNothing) {
    testlib::TempDir dir;
    const std::string path = dir.File("cut.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(db->InsertRow(t, TextRow(i)).ok());
    }
    std::string why;
    ASSERT_TRUE(testlib::LeaveCutOffInsert(path, "Texts", TextRow(40), &why)) << why;
    const std::vector<uint8_t> before = testlib::ReadAll(path);
    const auto notes_of = [](const jet::DatabaseFile& db) {
        size_t settled = 0;
        for (const std::string& n : db.Notes())
            settled += n.find("without its index entries") != std::string::npos;
        return settled;
    };
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true).value();
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        ASSERT_EQ(db->CountRows(t).value(), 41u);
        ASSERT_TRUE(db->ScanRows(t, [](jet::RowId, const jet::Row&) { return true; }).ok());
        EXPECT_FALSE(db->Check().empty()) << "the cut-off insert should show as damage before it is settled";
        ASSERT_TRUE(db->NextAutoNumber(t).ok());
        ASSERT_TRUE(db->Flush().ok());
        EXPECT_EQ(notes_of(*db), 0u);
    }
    EXPECT_TRUE(testlib::ReadAll(path) == before) << "opening for writing and reading changed the file";
    {
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true).value();
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        ASSERT_TRUE(db->BeginTransaction().ok());
        ASSERT_TRUE(db->InsertRow(t, TextRow(41)).ok());
        EXPECT_EQ(notes_of(*db), 1u);
        ASSERT_TRUE(db->RollbackTransaction().ok());
        EXPECT_EQ(notes_of(*db), 0u) << "a settling the rollback dropped is not in the file";
        ASSERT_TRUE(db->Flush().ok());
        EXPECT_TRUE(testlib::ReadAll(path) == before) << "a rolled-back transaction changed the file";
        ASSERT_TRUE(db->BeginTransaction().ok());
        ASSERT_TRUE(db->InsertRow(t, TextRow(42)).ok());
        EXPECT_TRUE(testlib::ReadAll(path) == before) << "the transaction wrote before its commit";
        ASSERT_TRUE(db->CommitTransaction().ok());
        EXPECT_EQ(notes_of(*db), 1u);
    }
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false).value();
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    std::set<int64_t> ids;
    size_t count = 0;
    ASSERT_TRUE(db->ScanRows(*db->Table("Texts").value(), [&](jet::RowId, const jet::Row& r) {
                      ids.insert(r[0].integer());
                      ++count;
                      return true;
                  }).ok());
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(ids.size(), count) << "an AutoNumber was handed out twice";
}

// A memo replaced by another gives its chain pages back to the file. Wherever the update is cut off,
// no page the file still names is marked free (another engine would hand it out and overwrite it).
TEST(CrashWrite, PagesGivenBackAreMarkedFreeOnlyOnceNothingNamesThem) {
    testlib::TempDir dir;
    const std::string base = dir.File("base.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), base).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        ASSERT_TRUE(db->InsertRow(t, {Value(), Value::Text("a"), Value::Text(std::string(12000, 'c'))}).ok());
    }
    const jet::Row replaced = {Value::Long(1), Value::Text("a"), Value::Text("short")};
    int writes = 0;
    {
        std::filesystem::copy_file(base, dir.File("count.ovs"));
        CutOffFileSystem unlimited(1 << 30);
        auto db = jet::DatabaseFile::Open(unlimited, dir.File("count.ovs"), true).value();
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        jet::RowId id{};
        ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId r, const jet::Row&) {
                          id = r;
                          return false;
                      }).ok());
        ASSERT_TRUE(db->UpdateRow(t, id, replaced).ok());
        writes = unlimited.writes_done();
    }
    for (int cut = 0; cut <= writes; ++cut) {
        SCOPED_TRACE("page writes before the cut: " + std::to_string(cut));
        const std::string path = dir.File("cut" + std::to_string(cut) + ".ovs");
        std::filesystem::copy_file(base, path);
        {
            CutOffFileSystem fs(cut);
            auto db = jet::DatabaseFile::Open(fs, path, true).value();
            const jet::schema::TableDefinition& t = *db->Table("Texts").value();
            jet::RowId id{};
            ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId r, const jet::Row&) {
                              id = r;
                              return false;
                          }).ok());
            (void)db->UpdateRow(t, id, replaced);
        }
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false).value();
        for (const std::string& line : db->Check()) ADD_FAILURE() << line;
        std::filesystem::remove(path);
    }
}

}  // namespace
