// jet/dao/row_source.h
// Where a record set's rows come from, by position, and the one row it keeps decoded. A dynaset keeps
// each row's id only and reads a row's values from the file when the row is visited, and so does a
// query result read from the file (a table's first queries since it last changed, table_snapshot.h),
// which also keeps, from the scan that answered it, the values of its columns that are numbers or
// that it sorts or filters by; other query results keep positions in the table snapshot they were
// answered from. A column's value is made a Variant when it is asked for, not before. Internal to dao.
//
// The cached row: the row at one position, its columns made one by one. It is valid while
//   - the position is the one cached (ForgetCachedRow drops it), and
//   - for a keyset, the database's count of changes (Database::Impl::changes) is the one it was read
//     at: a dynaset shows the file's current values, so any saved change, whichever set made it,
//     makes it stale;
// A column of it has been made when its stamp in `filled_` is the current one: every newly cached
// row, or state of a row, takes a new stamp, so no column is cleared one by one.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jet/dao/database.h"
#include "jet/dao/kept_values.h"
#include "jet/dao/table_snapshot.h"
#include "jet/dao/variant.h"
#include "jet/engine/database_file.h"

namespace jet::dao {

class RowSource {
 public:
    // The database and table the rows come from, once, when the set is made; every other member
    // needs them. REQUIRES: `db` outlives the row source (the set holds it).
    void Attach(Database::Impl* db, std::string table);
    // The open file. Error 3420 once the database is closed.
    DatabaseFile& File() const;
    // The table's current definition, kept until the database forgets its tables; error 3420 once
    // the database is closed, as Database::Impl::CurrentTable gives.
    const schema::TableDefinition& Table() const;

    // ---- The rows, set up once by the loader (recordset_loader.h) with one of the three below, grown at
    // the end by a dynaset's saved AddNew, and put back by a rollback (which forgets the cached row; a
    // row that is cached keeps its position otherwise). A keyset (a dynaset, or a query result read
    // from the file) has an id per row; any other query result has positions in a table snapshot.
    // REQUIRES of each: Attach first; `table_positions` has one entry per column of the set.

    // A dynaset: the table's rows by id, the set's columns those of the table in table order.
    void SetDynasetRows(std::vector<RowId> ids, size_t columns);
    // A query result read from the file: its rows by id, and the values kept from the scan that
    // answered it, the file's as long as the database's count of changes stays what it is now: the
    // row kept_rows[p] of `kept` for position p, at column kept_column[c] of `kept` for column c
    // (SIZE_MAX for a column not kept, read from the file when asked for).
    // REQUIRES: kept_rows.size() == ids.size(), kept_column.size() == table_positions.size().
    void SetStreamedResult(std::vector<RowId> ids, std::unique_ptr<KeptValues> kept,
                           std::vector<uint32_t> kept_rows, std::vector<size_t> kept_column,
                           std::vector<size_t> table_positions);
    // A query result answered from a snapshot: its rows by position in source->rows.
    void SetSnapshotResult(std::shared_ptr<const TableSnapshot> source, std::vector<uint32_t> result_rows,
                           std::vector<size_t> table_positions);

    bool keyset() const { return keyset_; }
    // A keyset's rows by id.
    const std::vector<RowId>& ids() const { return ids_; }
    // Each column's position in the table's rows (SIZE_MAX for a column the table no longer has).
    const std::vector<size_t>& table_positions() const { return table_positions_; }
    // Whether the rows came with values kept from a scan (a query result read from the file).
    bool HasKeptValues() const { return kept_ != nullptr; }
    // A dynaset's row saved by AddNew, after the others. REQUIRES: keyset().
    void AppendRow(RowId id);
    // ---- A rollback puts the rows back: the columns found again in the table's `current` definition
    // by column id (`columns` are the set's), then the ids taken afresh (ClearRows, AppendRow) or cut
    // to the rows the set had (KeepRows). Each forgets the cached row. REQUIRES: keyset().
    void MapColumns(const std::vector<schema::ColumnDef>& columns, const schema::TableDefinition& current);
    void ClearRows();
    void KeepRows(size_t count);

    size_t RowCount() const { return keyset_ ? ids_.size() : result_rows_.size(); }
    // Whether the kept values of a query result are the file's.
    bool KeptCurrent() const { return kept_ != nullptr && kept_changes_ == *changes_; }
    // Drops the rows and the cached row (a closed set).
    void Release();

    // ---- The cached row.
    // Sizes the cache for `columns` columns and forgets the cached row (the set's columns are set).
    void SetWidth(size_t columns);
    // The values of the row at `at`, one per column of the set. For a dynaset the reference stays
    // valid, and its values current, until another row is read or one is saved.
    // REQUIRES: at < RowCount().
    const std::vector<Variant>& RowValues(size_t at) const;
    // The value of one column of the row at `at`, made without making the others.
    // REQUIRES: at < RowCount(), column < the set's columns.
    const Variant& ValueAt(size_t at, size_t column) const {
        assert(at < RowCount() && column < cached_values_.size());
        if (!RowCached(at)) CacheRowAt(at);
        if (filled_[column] != cached_stamp_) FillColumn(column);
        return cached_values_[column];
    }
    // The values of the row at `at` into `into` (its buffers reused): straight from the row as read
    // when it was read whole, without making the cached values first. REQUIRES: at < RowCount().
    void RowInto(size_t at, std::vector<Variant>& into) const;
    void ForgetCachedRow() const { cached_position_ = SIZE_MAX; }
    // Whether the cache holds the row at `at` as it is now.
    bool RowCached(size_t at) const {
        return cached_position_ == at && (!keyset_ || cached_changes_ == *changes_);
    }
    // Makes the row at `at` the cached one, reading from the file what must be read at once.
    // REQUIRES: at < RowCount().
    void CacheRowAt(size_t at) const;

    // ---- What a dynaset's save does to the cache; the database's count of changes has moved on.
    // A new row: the cached row, current before the save (`was_current`), still is.
    void SavedNewRow(bool was_current) const;
    // The row at `at` whole as the file holds it (`current` is the table's definition): the cached
    // one when it was current before the save (`was_current`), read into the cache's buffer otherwise.
    // REQUIRES: the count of changes has moved past the cached row, so the buffer's row is not taken
    // for the cached one.
    const Row& StoredRow(const schema::TableDefinition& current, size_t at, bool was_current) const;
    // After a save: `row` is the row at `at` as the file holds it now and becomes the cached row, read
    // whole; `row` takes the cache's old buffer, to be reused.
    void SavedRow(size_t at, Row& row) const;

 private:
    // Makes the value of `column` of the cached row.
    void FillColumn(size_t column) const;

    bool keyset_ = false;
    std::vector<RowId> ids_;                       // keysets
    std::shared_ptr<const TableSnapshot> source_;  // query results from a snapshot
    std::vector<uint32_t> result_rows_;            // those: positions in source_->rows
    std::vector<size_t> table_positions_;
    std::unique_ptr<KeptValues> kept_;
    std::vector<uint32_t> kept_rows_;  // each position's row in `kept_`
    std::vector<size_t> kept_column_;
    // The columns not kept, read together from the file: their table positions and the set's columns,
    // in the same order.
    std::vector<size_t> unkept_positions_, unkept_columns_;
    uint64_t kept_changes_ = 0;  // the database's count of changes when the values were kept

    Database::Impl* db_ = nullptr;
    const uint64_t* changes_ = nullptr;  // &db_->changes, read by every visit of a row
    std::string table_;
    mutable const schema::TableDefinition* definition_ = nullptr;
    mutable uint64_t definition_forgotten_ = 0;
    mutable size_t cached_position_ = SIZE_MAX;  // the row in cached_values_; SIZE_MAX when none
    mutable uint64_t cached_changes_ = 0;        // db_->changes when it was read
    mutable std::vector<Variant> cached_values_;
    mutable std::vector<uint64_t> filled_;  // per column: the cached_stamp_ its value was made at
    mutable uint64_t cached_stamp_ = 0;     // changes whenever another row (or state of it) is cached
    mutable bool unkept_read_ = false;      // the unkept columns of the cached row are in unkept_buffer_
    mutable bool whole_read_ = false;       // a keyset's cached row is in read_buffer_, every column
    mutable Row read_buffer_;               // the last row read from the file, buffers reused
    mutable Row unkept_buffer_;             // its unkept columns, likewise
};

}  // namespace jet::dao
