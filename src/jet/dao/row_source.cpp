#include "jet/dao/row_source.h"

#include <cassert>
#include <numeric>
#include <utility>

#include "jet/dao/dao_internal.h"

namespace jet::dao {

void RowSource::Attach(Database::Impl* db, std::string table) {
    db_ = db;
    changes_ = &db->changes;
    table_ = std::move(table);
}

DatabaseFile& RowSource::File() const { return db_->File(); }

const schema::TableDefinition& RowSource::Table() const {
    if (definition_ == nullptr || definition_forgotten_ != db_->tables_forgotten) {
        definition_ = &db_->CurrentTable(table_);
        definition_forgotten_ = db_->tables_forgotten;
    } else {
        db_->File();  // error 3420 once the database is closed, as CurrentTable gives
    }
    return *definition_;
}

void RowSource::SetDynasetRows(std::vector<RowId> ids, size_t columns) {
    assert(db_ != nullptr);
    keyset_ = true;
    ids_ = std::move(ids);
    table_positions_.resize(columns);
    std::iota(table_positions_.begin(), table_positions_.end(), size_t{0});
}

void RowSource::SetStreamedResult(std::vector<RowId> ids, std::unique_ptr<KeptValues> kept,
                                  std::vector<uint32_t> kept_rows, std::vector<size_t> kept_column,
                                  std::vector<size_t> table_positions) {
    assert(db_ != nullptr && kept != nullptr && kept_rows.size() == ids.size() &&
           kept_column.size() == table_positions.size());
    keyset_ = true;
    ids_ = std::move(ids);
    kept_rows_ = std::move(kept_rows);
    kept_ = std::move(kept);
    kept_column_ = std::move(kept_column);
    kept_changes_ = db_->changes;
    for (size_t k = 0; k < kept_column_.size(); ++k) {
        if (kept_column_[k] != SIZE_MAX) continue;
        unkept_positions_.push_back(table_positions[k]);
        unkept_columns_.push_back(k);
    }
    table_positions_ = std::move(table_positions);
}

void RowSource::SetSnapshotResult(std::shared_ptr<const TableSnapshot> source,
                                  std::vector<uint32_t> result_rows, std::vector<size_t> table_positions) {
    assert(db_ != nullptr && source != nullptr);
    result_rows_ = std::move(result_rows);
    source_ = std::move(source);
    table_positions_ = std::move(table_positions);
}

void RowSource::AppendRow(RowId id) {
    assert(keyset_);
    ids_.push_back(id);
}

void RowSource::MapColumns(const std::vector<schema::ColumnDef>& columns,
                           const schema::TableDefinition& current) {
    assert(keyset_ && columns.size() == table_positions_.size());
    ForgetCachedRow();
    for (size_t k = 0; k < columns.size(); ++k) {
        table_positions_[k] = SIZE_MAX;
        for (size_t i = 0; i < current.columns.size(); ++i)
            if (current.columns[i].column_id == columns[k].column_id) table_positions_[k] = i;
    }
}

void RowSource::ClearRows() {
    assert(keyset_);
    ForgetCachedRow();
    ids_.clear();
}

void RowSource::KeepRows(size_t count) {
    assert(keyset_ && count <= ids_.size());
    ForgetCachedRow();
    ids_.resize(count);
}

void RowSource::Release() {
    ids_ = {};
    result_rows_ = {};
    source_.reset();
    kept_.reset();
    kept_rows_ = {};
    ForgetCachedRow();
}

void RowSource::SetWidth(size_t columns) {
    ForgetCachedRow();
    cached_values_.assign(columns, Variant());
    filled_.assign(columns, 0);
}

void RowSource::CacheRowAt(size_t at) const {
    assert(at < RowCount());
    if (RowCached(at)) return;
    cached_position_ = SIZE_MAX;
    ++cached_stamp_;
    unkept_read_ = false;
    whole_read_ = false;
    // A dynaset's row is read whole at once: it is about to be shown, searched or edited. A query
    // result with kept_ values reads its other columns when one of them is asked for.
    if (keyset_ && !KeptCurrent()) {
        ThrowIfError(db_->File().ReadRow(Table(), ids_[at], &read_buffer_));
        whole_read_ = true;
    }
    cached_position_ = at;
    cached_changes_ = db_->changes;
}

void RowSource::FillColumn(size_t column) const {
    static const Value kNull;
    Variant& into = cached_values_[column];
    const size_t i = table_positions_[column];
    if (!keyset_) {
        const Row& row = source_->rows[result_rows_[cached_position_]];
        into.Assign(i < row.size() ? row[i] : kNull);
    } else if (whole_read_) {
        into.Assign(i < read_buffer_.size() ? read_buffer_[i] : kNull);
    } else if (kept_column_[column] != SIZE_MAX) {
        kept_->Get(kept_rows_[cached_position_], kept_column_[column], into);
    } else {
        // The columns not kept_ are read together: whoever reads one of them reads the others too.
        ThrowIfError(
            db_->File().ReadRow(Table(), ids_[cached_position_], unkept_positions_, &unkept_buffer_));
        unkept_read_ = true;
        for (size_t j = 0; j < unkept_columns_.size(); ++j) {
            cached_values_[unkept_columns_[j]].Swap(unkept_buffer_[j]);
            filled_[unkept_columns_[j]] = cached_stamp_;
        }
    }
    filled_[column] = cached_stamp_;
}

const std::vector<Variant>& RowSource::RowValues(size_t at) const {
    CacheRowAt(at);
    for (size_t k = 0; k < cached_values_.size(); ++k)
        if (filled_[k] != cached_stamp_) FillColumn(k);
    return cached_values_;
}

void RowSource::RowInto(size_t at, std::vector<Variant>& into) const {
    CacheRowAt(at);
    if (whole_read_) {
        // Straight from the row as read, without making the cached values first.
        static const Value kNull;
        into.resize(cached_values_.size());
        for (size_t k = 0; k < cached_values_.size(); ++k) {
            const size_t i = table_positions_[k];
            into[k].Assign(i < read_buffer_.size() ? read_buffer_[i] : kNull);
        }
    } else {
        into = RowValues(at);
    }
}

void RowSource::SavedNewRow(bool was_current) const {
    if (was_current) cached_changes_ = db_->changes;  // a new row changes no other
}

const Row& RowSource::StoredRow(const schema::TableDefinition& current, size_t at, bool was_current) const {
    assert(cached_changes_ != db_->changes);
    if (!was_current) ThrowIfError(db_->File().ReadRow(current, ids_[at], &read_buffer_));
    return read_buffer_;
}

void RowSource::SavedRow(size_t at, Row& row) const {
    std::swap(read_buffer_, row);
    ++cached_stamp_;
    unkept_read_ = false;
    whole_read_ = true;
    cached_position_ = at;
    cached_changes_ = db_->changes;
}

}  // namespace jet::dao
