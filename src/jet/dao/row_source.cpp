#include "jet/dao/row_source.h"

#include <cassert>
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

void RowSource::Release() {
    ids = {};
    result_rows = {};
    source.reset();
    kept.reset();
    kept_rows = {};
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
    // result with kept values reads its other columns when one of them is asked for.
    if (keyset && !KeptCurrent()) {
        ThrowIfError(db_->File().ReadRow(Table(), ids[at], &read_buffer_));
        whole_read_ = true;
    }
    cached_position_ = at;
    cached_changes_ = db_->changes;
}

void RowSource::FillColumn(size_t column) const {
    static const Value kNull;
    Variant& into = cached_values_[column];
    const size_t i = table_positions[column];
    if (!keyset) {
        const Row& row = source->rows[result_rows[cached_position_]];
        into.Assign(i < row.size() ? row[i] : kNull);
    } else if (whole_read_) {
        into.Assign(i < read_buffer_.size() ? read_buffer_[i] : kNull);
    } else if (kept_column[column] != SIZE_MAX) {
        kept->Get(kept_rows[cached_position_], kept_column[column], into);
    } else {
        // The columns not kept are read together: whoever reads one of them reads the others too.
        ThrowIfError(db_->File().ReadRow(Table(), ids[cached_position_], unkept_positions, &unkept_buffer_));
        unkept_read_ = true;
        for (size_t j = 0; j < unkept_columns.size(); ++j) {
            cached_values_[unkept_columns[j]].Swap(unkept_buffer_[j]);
            filled_[unkept_columns[j]] = cached_stamp_;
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
            const size_t i = table_positions[k];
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
    if (!was_current) ThrowIfError(db_->File().ReadRow(current, ids[at], &read_buffer_));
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
