// jet/dao/dao_internal.h
// The state behind the dao handles (Database, Recordset, Field, Fields, TableDef), shared by the dao
// units only; the product sees the handles. A failed engine Status becomes jet::dao::Error here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jet/dao/database.h"
#include "jet/dao/edit_buffer.h"
#include "jet/dao/error.h"
#include "jet/dao/field.h"
#include "jet/dao/fields.h"
#include "jet/dao/lookup_cache.h"
#include "jet/dao/recordset.h"
#include "jet/dao/row_source.h"
#include "jet/dao/table_def.h"
#include "jet/dao/table_snapshot.h"
#include "jet/engine/database_file.h"

namespace jet::dao {

// The value or the Error it failed with.
template <typename T>
T ValueOrThrow(Result<T> result) {
    if (!result.ok()) throw Error(result.status());
    return std::move(result).value();
}

struct Database::Impl {
    std::shared_ptr<DatabaseFile> file;  // null once closed
    // Rows of recently queried tables (table_snapshot.h).
    std::shared_ptr<TableSnapshots> snapshots;
    std::string name;
    // The dynasets opened on this database, for Rollback.
    std::vector<std::weak_ptr<Recordset::Impl>> dynasets;
    // Counts the changes made through this database's handles (a saved row, a new column, a
    // property, a rollback): a dynaset's decoded row is current while the count it was read at is.
    uint64_t changes = 0;
    // The workspace's number of the open transaction this database takes part in; 0 when none.
    uint64_t transaction = 0;
    // Definitions found by CurrentTable, by the name asked for. The engine keeps each definition in
    // place for as long as the file is open; only a rollback can drop one, and it empties this.
    std::unordered_map<std::string, const schema::TableDefinition*> tables_by_name;
    uint64_t tables_forgotten = 0;  // how often tables_by_name was emptied

    // The open file. Error 3420 after Close.
    DatabaseFile& File();
    // The table's current definition. Error 3078 when there is none.
    const schema::TableDefinition& CurrentTable(const std::string& table);
    // Empties tables_by_name, after the file dropped or replaced definitions.
    void ForgetTables() {
        tables_by_name.clear();
        ++tables_forgotten;
    }
};

// A record set: its columns, the rows they come from (row_source.h), the current row, the row being
// added or edited (edit_buffer.h) and what FindFirst keeps (lookup_cache.h). The row source is
// attached to `db` and `table` when the set is made, and neither changes after.
struct Recordset::Impl {
    std::shared_ptr<Database::Impl> db;
    std::string table;  // the table the rows come from
    bool read_only = false;
    bool closed = false;
    std::vector<schema::ColumnDef> columns;           // fixed when the set is opened
    std::vector<Field> fields;                        // one handle per column
    std::unordered_map<std::string, size_t> by_name;  // case-folded name -> position
    RowSource rows;
    size_t position = 0;  // RowCount() is past the last row
    bool no_match = false;
    EditBuffer edits;
    LookupCache lookups;
    // What Rollback needs: the transaction this set was opened in or last saved a row in, and the
    // number of rows it had before its first save in it (rows it edited are read again anyway).
    uint64_t journal_transaction = 0;
    bool opened_in_transaction = false;
    size_t rows_before = 0;

    // Error 3420 when closed (or the database is).
    void CheckOpen() const;
    // db->CurrentTable(table), kept until the database forgets its tables.
    const schema::TableDefinition& Table() const { return rows.Table(); }
    size_t RowCount() const { return rows.RowCount(); }
    // The value of a column in the current row, or in the row being added or edited.
    const Variant& CurrentValue(size_t column) const;
    void SetValue(size_t column, const Variant& value);
    // The position of the column called `name` (without regard to case), SIZE_MAX when none. A
    // spelling asked for before is found as it is; another is folded into a buffer of the set's.
    size_t ColumnNamed(std::string_view name) const;
    struct SpellingHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static constexpr size_t kSpellings = 64;  // kept at most; a program spells its columns a few ways
    mutable std::unordered_map<std::string, size_t, SpellingHash, std::equal_to<>> by_spelling;
    mutable std::string name_buffer;
    // Sets up columns, fields and by_name from `defs`.
    void SetColumns(std::vector<schema::ColumnDef> defs, const std::shared_ptr<Impl>& self);
};

struct Field::Impl {
    schema::ColumnDef def;
    // A record set's column: the set and the column's position in it.
    std::weak_ptr<Recordset::Impl> recordset;
    Recordset::Impl* set = nullptr;  // the same, read while `recordset` has not expired
    size_t column = 0;
    // A table definition's column: the database and table; `appended` once it is part of the table.
    std::shared_ptr<Database::Impl> db;
    std::string table;
    bool appended = false;
    bool in_recordset = false;
};

struct Fields::Impl {
    std::weak_ptr<Recordset::Impl> recordset;  // a record set's columns, or
    std::shared_ptr<Database::Impl> db;        // a table definition's
    std::string table;
};

struct TableDef::Impl {
    std::shared_ptr<Database::Impl> db;
    std::string name;
};

// Brings a dynaset back to the rows it held when its transaction began, after the database dropped
// the transaction's changes: rows it added are gone, rows it edited read as the file holds them, a
// set opened inside the transaction takes the table's rows afresh; lookups are rebuilt when next used.
void RevertToTransactionStart(Recordset::Impl& rs);

// Converts a value to what a column stores: error 13 where no conversion exists, 3163 for text
// longer than the column, 3349 for a number out of the column's range.
Value ToColumnValue(const Variant& value, const schema::ColumnDef& column);
// Sets `into` to ToColumnValue(value, column), with the same errors; a text into a text column is
// copied into the buffer `into` already has.
void AssignColumnValue(const Variant& value, const schema::ColumnDef& column, Variant& into);
// The column's DefaultValue property evaluated for a new row: literals (numbers, quoted text,
// True/False, Null); an expression we do not evaluate gives Null.
Variant DefaultFor(const schema::ColumnDef& column);
// The upper-case-blind key of a column name.
std::string NameKey(const std::string& name);

}  // namespace jet::dao
