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
#include "jet/dao/error.h"
#include "jet/dao/field.h"
#include "jet/dao/fields.h"
#include "jet/dao/kept_values.h"
#include "jet/dao/lookup_positions.h"
#include "jet/dao/recordset.h"
#include "jet/dao/table_def.h"
#include "jet/dao/table_snapshot.h"
#include "jet/engine/database_file.h"
#include "jet/query/criteria.h"
#include "jet/query/criteria_cache.h"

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

struct Recordset::Impl {
    // Row positions by their composite key over some columns. The positions under one key may,
    // rarely, mix keys whose hashes collide, so a search compares the keys of the rows it takes
    // from it.
    struct Lookup {
        std::vector<size_t> columns;
        std::vector<ColumnType> types;
        LookupPositions rows;
    };
    enum class EditMode { kNone, kEdit, kAdd };

    std::shared_ptr<Database::Impl> db;
    std::string table;  // the table the rows come from
    bool read_only = false;
    bool closed = false;
    std::vector<schema::ColumnDef> columns;           // fixed when the set is opened
    std::vector<Field> fields;                        // one handle per column
    std::unordered_map<std::string, size_t> by_name;  // case-folded name -> position
    // The rows by position. A dynaset keeps each row's id only and reads a row's values from the
    // file when the row is visited, and so does a query result read from the file (a table's first
    // queries since it last changed, table_snapshot.h), which also keeps, from the scan that answered
    // it, the values of its columns that are numbers or that it sorts or filters by; other query
    // results keep positions in the table snapshot they were answered from. Each keeps the last row visited;
    // a dynaset's until the database changes (Database::Impl::changes), whichever set made the change, since
    // a dynaset shows the file's current values. A column's value is made a Variant when it is asked for, not
    // before.
    bool keyset = false;                          // a dynaset, or a query result read from the file
    std::vector<RowId> ids;                       // keysets
    std::shared_ptr<const TableSnapshot> source;  // query results from a snapshot
    std::vector<uint32_t> result_rows;            // those: positions in source->rows
    std::vector<size_t> table_positions;          // each column's position in the table's rows
    // A query result read from the file: values kept from its scan, by position in the result, with
    // each column's place in them (SIZE_MAX when not kept), and the columns read from the file when
    // asked for (table positions and the set's columns, in the same order). The kept values are the
    // file's while db->changes is kept_changes; after a change the rows are read whole again.
    std::unique_ptr<KeptValues> kept;
    std::vector<uint32_t> kept_rows;  // each position's row in `kept`
    std::vector<size_t> kept_column;
    std::vector<size_t> unkept_positions, unkept_columns;
    uint64_t kept_changes = 0;
    mutable size_t cached_position = SIZE_MAX;  // the row in cached_values; SIZE_MAX when none
    mutable uint64_t cached_changes = 0;        // db->changes when it was read
    mutable std::vector<Variant> cached_values;
    mutable std::vector<uint64_t> filled;  // per column: the cached_stamp its value was made at
    mutable uint64_t cached_stamp = 0;     // changes whenever another row (or state of it) is cached
    mutable bool unkept_read = false;      // the unkept columns of the cached row are in unkept_buffer
    mutable bool whole_read = false;       // a keyset's cached row is in read_buffer, every column
    mutable Row read_buffer;               // the last row read from the file, buffers reused
    mutable Row unkept_buffer;             // its unkept columns, likewise
    Row write_buffer;                      // the row Update writes, buffers reused
    size_t position = 0;                   // RowCount() is past the last row
    bool no_match = false;
    EditMode edit = EditMode::kNone;
    std::vector<Variant> buffer;    // the row being added or edited; its values' buffers are reused
    std::vector<Variant> defaults;  // each column's DefaultFor, made by the first AddNew
    std::vector<bool> dirty;        // columns set since AddNew / Edit
    std::vector<Lookup> lookups;
    std::optional<query::CriteriaCache> criteria;  // FindFirst's bindings by shape, made on first use
    std::string last_criteria;                     // the last text the cache declined, and its binding
    std::optional<query::BoundCriteria> last_bound;
    mutable std::string key_buffer;  // a row's lookup key, reused by every search
    mutable Row key_row;             // the key columns of a row read for a lookup
    // Each column of the table's definition (as last saved to): the set's column, SIZE_MAX when none.
    const schema::TableDefinition* mapped_definition = nullptr;
    std::vector<size_t> set_column_of;
    // What Rollback needs: the transaction this set was opened in or last saved a row in, and the
    // number of rows it had before its first save in it (rows it edited are read again anyway).
    uint64_t journal_transaction = 0;
    bool opened_in_transaction = false;
    size_t rows_before = 0;

    // Error 3420 when closed (or the database is).
    void CheckOpen() const;
    // db->CurrentTable(table), kept until the database forgets its tables.
    const schema::TableDefinition& Table() const {
        if (definition == nullptr || definition_forgotten != db->tables_forgotten) {
            definition = &db->CurrentTable(table);
            definition_forgotten = db->tables_forgotten;
        } else {
            db->File();  // error 3420 once the database is closed, as CurrentTable gives
        }
        return *definition;
    }
    mutable const schema::TableDefinition* definition = nullptr;
    mutable uint64_t definition_forgotten = 0;
    size_t RowCount() const { return keyset ? ids.size() : result_rows.size(); }
    // The values of the row at `at` (< RowCount()), one per column of the set. For a dynaset the
    // reference stays valid, and its values current, until another row is read or one is saved.
    const std::vector<Variant>& RowValues(size_t at) const;
    // The value of one column of the row at `at`, made without making the others.
    const Variant& ValueAt(size_t at, size_t column) const;
    void ForgetCachedRow() const { cached_position = SIZE_MAX; }
    // Whether the cache holds the row at `at` as it is now.
    bool RowCached(size_t at) const {
        return cached_position == at && (!keyset || cached_changes == db->changes);
    }
    // Makes the row at `at` the cached one, reading from the file what must be read at once.
    void CacheRowAt(size_t at) const;
    // Makes the value of `column` of the cached row.
    void FillColumn(size_t column) const;
    // Whether the kept values of a query result are the file's.
    bool KeptCurrent() const { return kept != nullptr && kept_changes == db->changes; }
    // After read_buffer was set to the row at `at` as the file holds it now (a dynaset's save).
    void CachedWhole(size_t at) const;
    // The key of the row at `at` for `lookup` into `key`; false when a key column is Null.
    bool KeyAt(const Lookup& lookup, size_t at, std::string& key) const;
    // Builds a lookup's row positions over the whole set.
    void FillLookup(Lookup& lookup) const;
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
