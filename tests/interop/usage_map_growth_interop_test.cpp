// A table whose pages outgrow the 512-page window of an inline usage map: the map turns into a
// reference map with bitmap pages of its own. Our check, mdb-reader and mdbtools must still find
// every page, so every row and every long value reads back.
#include <gtest/gtest.h>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::Value;

TEST(UsageMapGrowthInterop, MapsPastTheirWindowStillListEveryPage) {
    testlib::TempDir dir;
    const std::string path = dir.File("big.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(db->CreateTable(testlib::NewTable("Big")
                                        .AutoId("ID")
                                        .Column("Name", ColumnType::kText, 510)
                                        .Column("Body", ColumnType::kMemo)
                                        .def())
                        .ok());
        const jet::schema::TableDefinition& t = *db->Table("Big").value();
        // Each body is a two-page chain: 700 rows need 1,400 long-value pages and about 60 data pages.
        for (int i = 0; i < 700; ++i) {
            std::string body(4500, char('a' + i % 26));
            body += std::to_string(i);
            ASSERT_TRUE(
                db->InsertRow(t, {Value(), Value::Text("Zeile " + std::to_string(i) + std::string(200, '.')),
                                  Value::Text(body)})
                    .ok());
        }
        for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    }
    // The long-value map went by reference: the file holds a usage bitmap page (type 0x05).
    std::vector<uint8_t> bytes = testlib::ReadAll(path);
    int bitmap_pages = 0;
    for (size_t p = 0; p < bytes.size(); p += 4096) bitmap_pages += bytes[p] == 0x05 ? 1 : 0;
    EXPECT_GE(bitmap_pages, 1);

    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false).value();
    int n = 0;
    ASSERT_TRUE(db->ScanRows(*db->Table("Big").value(), [&](jet::RowId, const jet::Row& r) {
                      EXPECT_EQ(r[2], Value::Text(std::string(4500, char('a' + n % 26)) + std::to_string(n)));
                      ++n;
                      return true;
                  }).ok());
    EXPECT_EQ(n, 700);
    std::string missing = testlib::MissingMdbReader();
    if (missing.empty()) {
        testlib::ReaderOutcome o = testlib::CompareWithMdbReader(path, dir.path());
        EXPECT_TRUE(o.agreed) << o.report.substr(0, 2000);
    }
    missing = testlib::MissingMdbtools();
    if (missing.empty()) {
        testlib::ReaderOutcome o = testlib::CompareWithMdbtools(path, dir.path(), "");
        EXPECT_TRUE(o.agreed) << o.report.substr(0, 2000);
    }
}

}  // namespace
