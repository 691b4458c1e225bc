// jet/dao/edit_buffer.h
// The row a record set is adding (AddNew) or editing (Edit) until Update saves it or the set moves
// away: one value per column of the set and which of them were set since, and the whole row for the
// table's current definition that Update writes. Its buffers, and the defaults evaluated for new
// rows, are reused from row to row. Internal to dao.
//
// While a row is being added or edited (active()), there is one value and one "set" flag per column
// of the set; columns the set lacks (the table's definition has gained columns since it was opened)
// take the stored row's values, or their defaults in a new row, when the row is written.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

#include "jet/dao/row_source.h"
#include "jet/dao/variant.h"
#include "jet/engine/database_file.h"
#include "jet/schema/table_definition.h"

namespace jet::dao {

class EditBuffer {
 public:
    enum class Mode { kNone, kEdit, kAdd };

    Mode mode() const { return mode_; }
    bool active() const { return mode_ != Mode::kNone; }
    // Ends the edit without saving: a save done, CancelUpdate, or the set moving away (the platform
    // drops the changes then).
    void Cancel() { mode_ = Mode::kNone; }
    // Ends the edit and empties the buffer, and forgets which definition the row was last written for
    // (a rollback).
    void Forget();
    // Gives the buffer's memory back (a closed set).
    void Release() { values_ = {}; }

    // Begins a new row of `columns` (the set's): each column's DefaultFor, evaluated by the first
    // AddNew; an AutoNumber drawn from `file` now; a new GUID for an AutoNumber GUID column. On an
    // error no row is being added.
    void BeginAdd(const std::vector<schema::ColumnDef>& columns, DatabaseFile& file,
                  const schema::TableDefinition& current);
    // Begins editing the row at `at` of `rows` with its values as they are now. On an error no row is
    // being edited. REQUIRES: at < rows.RowCount().
    void BeginEdit(const RowSource& rows, size_t at);

    // The value of `column` in the row. REQUIRES: active(), column < the set's columns.
    const Variant& ValueAt(size_t column) const {
        assert(active() && column < values_.size());
        return values_[column];
    }
    // The values, one per column of the set. REQUIRES: active().
    const std::vector<Variant>& values() const { return values_; }
    // Sets `column` to `value` converted for `def` (the column's definition): AssignColumnValue, with
    // its errors. REQUIRES: active(), column < the set's columns.
    void Set(size_t column, const Variant& value, const schema::ColumnDef& def);

    // The new row for the table's `current` definition: the set's columns by column id, the rest
    // their defaults. REQUIRES: mode() == kAdd; `columns` are the set's.
    const Row& NewRow(const std::vector<schema::ColumnDef>& columns, const schema::TableDefinition& current);
    // The edited row for `current`: the columns set since Edit, the rest as `stored` (the row as the
    // file holds it). REQUIRES: mode() == kEdit; `columns` are the set's. The row is the buffer's own,
    // handed out to be swapped with the row source's once saved (RowSource::SavedRow).
    Row& EditedRow(const std::vector<schema::ColumnDef>& columns, const schema::TableDefinition& current,
                   const Row& stored);

 private:
    // The row's values for `current` into write_buffer_: the set's columns by column id, the rest from
    // `base` (the row as stored, for an edit) or the column's default (for a new row).
    void FullRowInto(const std::vector<schema::ColumnDef>& columns, const schema::TableDefinition& current,
                     const Row* base);

    Mode mode_ = Mode::kNone;
    std::vector<Variant> values_;    // the row being added or edited; its values' buffers are reused
    std::vector<Variant> defaults_;  // each column's DefaultFor, made by the first AddNew
    std::vector<bool> dirty_;        // columns set since AddNew / Edit
    Row write_buffer_;               // the row Update writes, buffers reused
    // Each column of the table's definition (as last written for): the set's column, SIZE_MAX when none.
    const schema::TableDefinition* mapped_definition_ = nullptr;
    std::vector<size_t> set_column_of_;
};

}  // namespace jet::dao
