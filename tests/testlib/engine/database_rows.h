// testlib/engine/database_rows.h
// Reading a written file back the way the engine tests do: reopened with a fresh engine, every live
// row of a table in scan order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jet/engine/database_file.h"

namespace testlib {

inline std::unique_ptr<jet::DatabaseFile> Reopen(const std::string& path, bool writable = false) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, writable);
    EXPECT_TRUE(db.ok()) << db.status().ToString();
    return db.ok() ? std::move(db).value() : nullptr;
}

inline std::vector<jet::Row> AllRows(jet::DatabaseFile& db, const std::string& table) {
    std::vector<jet::Row> rows;
    auto t = db.Table(table);
    EXPECT_TRUE(t.ok());
    if (!t.ok()) return rows;
    EXPECT_TRUE(db.ScanRows(**t, [&](jet::RowId, const jet::Row& r) {
                      rows.push_back(r);
                      return true;
                  }).ok());
    return rows;
}

}  // namespace testlib
