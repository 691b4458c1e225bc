// Pages used again before the file grows: long-value pages a replaced value leaves empty go back to
// the file, pages the global map marks free are found when the file is next opened, and a free bit on
// a page that a map still names is not trusted. Each test reopens the file and runs the check.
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
using jet::Value;
using testlib::AllRows;
using testlib::NewTable;
using testlib::Reopen;

constexpr size_t kPage = 4096;

// A table of 20 rows with a Memo column; returns the path.
std::string MemoTable(const testlib::TempDir& dir) {
    const std::string path = dir.File("memo.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    EXPECT_TRUE(db->CreateTable(NewTable("T")
                                    .AutoId("ID")
                                    .Column("Name", ColumnType::kText, 100)
                                    .Column("Note", ColumnType::kMemo)
                                    .Index("Name", {1})
                                    .def())
                    .ok());
    const auto& t = *db->Table("T").value();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(db->InsertRow(t, {Value(), Value::Text("n" + std::to_string(i)), Value()}).ok());
    return path;
}

jet::RowId FirstRow(jet::DatabaseFile& db, const jet::schema::TableDefinition& t) {
    jet::RowId first{};
    EXPECT_TRUE(db.ScanRows(t, [&](jet::RowId id, const jet::Row&) {
                      first = id;
                      return false;
                  }).ok());
    return first;
}

void ExpectSound(jet::DatabaseFile& db) {
    for (const std::string& line : db.Check()) ADD_FAILURE() << line;
}

TEST(PageReuse, RepeatedEditsKeepTheFileSizeBounded) {
    testlib::TempDir dir;
    const std::string path = MemoTable(dir);
    uintmax_t after_warm_up = 0;
    {
        auto db = Reopen(path, true);
        const auto& t = *db->Table("T").value();
        const jet::RowId id = FirstRow(*db, t);
        // Each memo is a chain of three or four pages, then cleared or made one long-value row.
        for (int cycle = 0; cycle < 300; ++cycle) {
            Value note = cycle % 3 == 0   ? Value::Text(std::string(9000 + cycle * 7, 'c'))
                         : cycle % 3 == 1 ? Value::Text(std::string(700, 's'))
                                          : Value();
            ASSERT_TRUE(db->UpdateRow(t, id, {Value::Long(1), Value::Text("n0"), note}).ok()) << cycle;
            if (cycle == 9) after_warm_up = std::filesystem::file_size(path);
        }
        ASSERT_TRUE(db->UpdateRow(t, id, {Value::Long(1), Value::Text("n0"), Value::Text("kurz")}).ok());
    }
    // 100 chains were written; without reuse the file would have grown by some 300 pages.
    EXPECT_LE(std::filesystem::file_size(path), after_warm_up + 2 * kPage);
    auto db = Reopen(path);
    EXPECT_EQ(AllRows(*db, "T")[0][2], Value::Text("kurz"));
    ExpectSound(*db);
}

TEST(PageReuse, FreePagesInTheGlobalMapAreUsedWhenTheFileIsOpenedAgain) {
    testlib::TempDir dir;
    const std::string path = MemoTable(dir);
    {
        auto db = Reopen(path, true);
        const auto& t = *db->Table("T").value();
        const jet::RowId id = FirstRow(*db, t);
        ASSERT_TRUE(
            db->UpdateRow(t, id, {Value::Long(1), Value::Text("n0"), Value::Text(std::string(40000, 'c'))})
                .ok());
        // Cleared: the 20 pages of its chain (80,000 bytes of UTF-16) are free.
        ASSERT_TRUE(db->UpdateRow(t, id, {Value::Long(1), Value::Text("n0"), Value()}).ok());
    }
    const uintmax_t size = std::filesystem::file_size(path);
    {
        auto db = Reopen(path, true);
        const auto& t = *db->Table("T").value();
        // Chains of 8 pages: the first two come from the free pages, the next from those the
        // previous value gave back.
        for (int i = 0; i < 4; ++i) {
            const jet::RowId id = FirstRow(*db, t);
            ASSERT_TRUE(
                db->UpdateRow(t, id,
                              {Value::Long(1), Value::Text("n0"), Value::Text(std::string(15000 + i, 'd'))})
                    .ok());
        }
    }
    EXPECT_EQ(std::filesystem::file_size(path), size);
    auto db = Reopen(path);
    EXPECT_EQ(AllRows(*db, "T")[0][2], Value::Text(std::string(15003, 'd')));
    ExpectSound(*db);
}

TEST(PageReuse, AFreeBitOnAPageInUseIsNotTrusted) {
    testlib::TempDir dir;
    const std::string path = MemoTable(dir);
    uint32_t data_page = 0, index_root = 0;
    {
        auto db = Reopen(path);
        const auto& t = *db->Table("T").value();
        data_page = FirstRow(*db, t).page;
        index_root = t.real_indexes[1].root_page;  // the Name index
    }
    // Mark the table's data page and an index root free in the global map (page 1, row 0: an inline
    // map starting at page 0 in files we create).
    std::vector<uint8_t> bytes = testlib::ReadAll(path);
    const uint16_t start = static_cast<uint16_t>((bytes[kPage + 0x0E] | (bytes[kPage + 0x0F] << 8)) & 0x1FFF);
    ASSERT_EQ(bytes[kPage + start], 0x00) << "an inline map";
    ASSERT_EQ(bytes[kPage + start + 1], 0x00) << "starting at page 0";
    for (uint32_t p : {data_page, index_root})
        bytes[kPage + start + 5 + p / 8] |= static_cast<uint8_t>(1u << (p % 8));
    testlib::WriteAll(path, bytes);
    {
        auto db = Reopen(path, true);
        const auto& t = *db->Table("T").value();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(db->InsertRow(t, {Value(), Value::Text("neu" + std::to_string(i)),
                                          Value::Text(std::string(12000, 'x'))})
                            .ok());
        }
    }
    auto db = Reopen(path);
    const std::vector<jet::Row> rows = AllRows(*db, "T");
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[0][1], Value::Text("n0"));
    // The check still sees the two wrong free bits, and nothing else.
    for (const std::string& line : db->Check()) {
        if (line.find("marked free in the global map") == std::string::npos) ADD_FAILURE() << line;
    }
}

// Index pages emptied when keys move elsewhere leave the tree and go back to the file: renaming every
// row again and again keeps the file at its size.
TEST(PageReuse, IndexPagesLeftEmptyAreUsedAgain) {
    testlib::TempDir dir;
    const std::string path = dir.File("index.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    ASSERT_TRUE(
        db->CreateTable(
              NewTable("T").AutoId("ID").Column("Name", ColumnType::kText, 200).Index("Name", {1}).def())
            .ok());
    const auto& t = *db->Table("T").value();
    std::vector<jet::RowId> ids;
    for (int i = 0; i < 300; ++i) {
        ids.push_back(
            db->InsertRow(t, {Value(), Value::Text("a" + std::to_string(1000 + i) + std::string(80, 'x'))})
                .value());
    }
    uintmax_t after_two_rounds = 0;
    for (int round = 0; round < 8; ++round) {
        // Each round's names sort after the last round's: their old leaves empty completely.
        const std::string prefix(1, static_cast<char>('b' + round));
        for (size_t i = 0; i < ids.size(); ++i) {
            ASSERT_TRUE(db->UpdateRow(t, ids[i],
                                      {Value::Long(static_cast<int32_t>(i + 1)),
                                       Value::Text(prefix + std::to_string(1000 + i) + std::string(80, 'x'))})
                            .ok());
        }
        if (round == 1) after_two_rounds = std::filesystem::file_size(path);
    }
    EXPECT_LE(std::filesystem::file_size(path), after_two_rounds + 2 * kPage);
    ExpectSound(*db);
}

}  // namespace
