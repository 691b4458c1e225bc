// testlib/engine/crash_rows.h
// The table and rows the crash tests write, and a reader of what a crashed writer left.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/engine/database_file.h"
#include "testlib/engine/new_table.h"

namespace testlib {

inline jet::schema::TableDefinition Texts() {
    return NewTable("Texts")
        .AutoId("ID")
        .Column("Name", jet::ColumnType::kText, 510)
        .Column("Note", jet::ColumnType::kMemo)
        .Index("Name", {1}, 0x81)
        .def();
}

inline jet::Row TextRow(int i) {
    return {
        jet::Value(), jet::Value::Text("Text " + std::to_string(i) + std::string(120, 'x')),
        i % 5 == 0 ? jet::Value::Text(std::string(static_cast<size_t>(500 + i * 37), 'n')) : jet::Value()};
}

inline std::vector<jet::Row> ReadAllRows(const std::string& path) {
    std::vector<jet::Row> rows;
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    EXPECT_TRUE(db.ok()) << db.status().ToString();
    if (!db.ok()) return rows;
    auto t = (*db)->Table("Texts");
    EXPECT_TRUE(t.ok());
    if (!t.ok()) return rows;
    EXPECT_TRUE((*db)
                    ->ScanRows(**t,
                               [&](jet::RowId, const jet::Row& r) {
                                   rows.push_back(r);
                                   return true;
                               })
                    .ok());
    return rows;
}

// Rows 0..last, as TextRow made them with their AutoNumbers 1..last+1, are the first rows of the
// table at `path` (a killed writer may have saved one more).
inline void ExpectRowsSaved(const std::string& path, int last) {
    std::vector<jet::Row> rows = ReadAllRows(path);
    ASSERT_GE(static_cast<int>(rows.size()), last + 1);
    for (int i = 0; i <= last; ++i) {
        jet::Row expected = TextRow(i);
        expected[0] = jet::Value::Long(i + 1);
        EXPECT_EQ(rows[static_cast<size_t>(i)], expected) << "row " << i;
    }
}

}  // namespace testlib
