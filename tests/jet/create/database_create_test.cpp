// A database made from nothing by jet/create: our reader opens it and sees the catalog, and a user
// table with an AutoNumber key, an index and rows reads back after reopening.
#include <gtest/gtest.h>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::Value;

// Column order matters here: the tests fill and read rows by position, so 0 is ID, 1 is Name, 2 is
// Size and 3 is Note. The index takes the same zero-based positions, so {1} is Name.
jet::schema::TableDefinition FontsTable() {
    return testlib::NewTable("TidxFonts")
        .AutoId("ID")
        .Column("Name", ColumnType::kText, 200)
        .Column("Size", ColumnType::kInteger)
        .Column("Note", ColumnType::kMemo)
        .Index("Name", {1})
        .def();
}

TEST(DatabaseCreate, EmptyDatabaseHasTheSystemCatalog) {
    testlib::TempDir dir;
    auto created = jet::create::CreateDatabase(jet::DefaultFileSystem(), dir.File("new.ovs"));
    ASSERT_TRUE(created.ok()) << created.status().ToString();
    // Destroys the creating object while its result is still in scope, so the Open below works
    // from the file and not beside a live writer.
    created.value().reset();
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), dir.File("new.ovs"), false);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    std::vector<std::string> names;
    for (const auto& e : (*db)->Catalog()) names.push_back(e.name);
    // Comparing vectors checks the order of the catalog entries as well as their names.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Tables", "Databases", "Relationships", "MSysDb", "MSysObjects",
                                        "MSysACEs", "MSysQueries", "MSysRelationships"}));
    EXPECT_TRUE((*db)->Check().empty());
    for (const auto& line : (*db)->Check()) ADD_FAILURE() << line;
}

TEST(DatabaseCreate, UserTableRowsReadBackAfterReopening) {
    testlib::TempDir dir;
    const std::string path = dir.File("t.ovs");
    {
        // This handle lives only in the inner block, so it is gone before the file is opened again
        // below.
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path);
        ASSERT_TRUE(db.ok()) << db.status().ToString();
        ASSERT_TRUE((*db)->CreateTable(FontsTable()).ok());
        auto table = (*db)->Table("TidxFonts");
        ASSERT_TRUE(table.ok());
        for (int i = 0; i < 300; ++i) {
            // The Null in the ID position leaves the number to the engine, so row i gets ID i + 1.
            // Every third Note is Null; the others grow with i, from 20 characters at i = 1 to
            // 5980 at i = 299.
            jet::Row row = {
                Value(), Value::Text("Font " + std::to_string(i) + " Müller"), Value::Integer(int16_t(i)),
                i % 3 == 0 ? Value() : Value::Text(std::string(static_cast<size_t>(i * 20), 'x'))};
            auto id = (*db)->InsertRow(**table, row);
            ASSERT_TRUE(id.ok()) << id.status().ToString();
        }
    }
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto table = (*db)->Table("TidxFonts");
    ASSERT_TRUE(table.ok());
    // Both counters are read through the new handle, so they must have reached the file. They
    // agree because numbering starts at 1 and no row is deleted.
    EXPECT_EQ((*table)->row_count, 300u);
    EXPECT_EQ((*table)->last_auto_number, 300);
    int n = 0;
    // The counter n doubles as the expected row number, so the scan must return rows in insertion
    // order.
    ASSERT_TRUE((*db)
                    ->ScanRows(**table,
                               [&](jet::RowId, const jet::Row& r) {
                                   EXPECT_EQ(r[0], Value::Long(n + 1));
                                   EXPECT_EQ(r[1], Value::Text("Font " + std::to_string(n) + " Müller"));
                                   if (n % 3 == 0)
                                       EXPECT_TRUE(r[3].is_null());
                                   else
                                       EXPECT_EQ(r[3],
                                                 Value::Text(std::string(static_cast<size_t>(n * 20), 'x')));
                                   ++n;
                                   // Returning true keeps the scan going.
                                   return true;
                               })
                    .ok());
    // Catches a scan that ends early, since the checks in the callback run only for rows it is
    // given.
    EXPECT_EQ(n, 300);
    for (const auto& line : (*db)->Check()) ADD_FAILURE() << line;
}

}  // namespace
