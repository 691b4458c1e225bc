// jet/dao/database.h
// An open Jet 4.0 database file. Opening and reading leave the file byte-identical; every change goes
// through record sets (rows) and table definitions (columns) and is on disk when the call returns.
// Database is a handle: copies refer to the same open file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/dao/recordset.h"
#include "jet/dao/table_def.h"

namespace jet::dao {

class Database {
 public:
    struct Impl;
    Database() = default;  // no object (Nothing)
    explicit Database(std::shared_ptr<Impl> impl);
    bool IsNothing() const { return impl_ == nullptr; }

    // `source` is a table name (a dynaset over the table; error 3078 when there is none) or an SQL
    // text "SELECT ... FROM t [WHERE ...] [ORDER BY ...]" (a read-only result in the query's order;
    // error 3075 or 3131 for text outside the supported subset, never a guess; 3078 for a missing
    // table, 3061 for a column the table lacks). dbOpenSnapshot gives a read-only copy of a table.
    Recordset OpenRecordset(const std::string& source, RecordsetType type = dbOpenDynaset);
    // Reads every row of a table to its end, every value decoded (memo and binary ones from their
    // pages), in the order the rows lie in the file: a check that nothing in the table is damaged,
    // raising the error the same row would raise in a record set (3078 when there is no such table).
    // Much cheaper than moving a record set through the rows and asking each field for its value.
    void ReadThrough(const std::string& table);
    // A table's definition by name (compared without regard to case). Error 3265 when missing.
    TableDef TableDefs(const std::string& name);
    // Names of the user tables, in catalog order.
    std::vector<std::string> TableNames() const;
    const std::string& Name() const;  // the path it was opened with
    // Closes the file; the record sets opened on it can no longer be used. Closing twice is harmless.
    void Close();

 private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace jet::dao
