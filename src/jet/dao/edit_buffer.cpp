#include "jet/dao/edit_buffer.h"

#include <cassert>

#include "jet/dao/dao_internal.h"
#include "jet/rows/random_guid.h"

namespace jet::dao {

void EditBuffer::Forget() {
    mode_ = Mode::kNone;
    values_.clear();
    mapped_definition_ = nullptr;
}

void EditBuffer::BeginAdd(const std::vector<schema::ColumnDef>& columns, DatabaseFile& file,
                          const schema::TableDefinition& current) {
    mode_ = Mode::kNone;
    // The buffer of the last row added or edited is reused; the defaults are evaluated once.
    if (defaults_.size() != columns.size()) {
        defaults_.clear();
        for (const schema::ColumnDef& column : columns) defaults_.push_back(DefaultFor(column));
    }
    values_.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].is_auto_number())
            values_[i] = Variant(Value::Long(ValueOrThrow(file.NextAutoNumber(current))));
        else if (columns[i].is_auto_guid())
            values_[i] = Variant(rows::RandomGuid());
        else
            values_[i] = defaults_[i];
    }
    dirty_.assign(columns.size(), false);
    mode_ = Mode::kAdd;
}

void EditBuffer::BeginEdit(const RowSource& rows, size_t at) {
    mode_ = Mode::kNone;
    rows.RowInto(at, values_);
    dirty_.assign(values_.size(), false);
    mode_ = Mode::kEdit;
}

void EditBuffer::Set(size_t column, const Variant& value, const schema::ColumnDef& def) {
    assert(active() && column < values_.size());
    AssignColumnValue(value, def, values_[column]);
    dirty_[column] = true;
}

void EditBuffer::FullRowInto(const std::vector<schema::ColumnDef>& columns,
                             const schema::TableDefinition& current, const Row* base) {
    assert(active() && values_.size() == columns.size() && dirty_.size() == columns.size());
    if (mapped_definition_ != &current || set_column_of_.size() != current.columns.size()) {
        set_column_of_.assign(current.columns.size(), SIZE_MAX);
        for (size_t i = 0; i < current.columns.size(); ++i)
            for (size_t k = 0; k < columns.size(); ++k)
                if (columns[k].column_id == current.columns[i].column_id) set_column_of_[i] = k;
        mapped_definition_ = &current;
    }
    Row& row = write_buffer_;
    row.resize(current.columns.size());
    for (size_t i = 0; i < current.columns.size(); ++i) {
        const size_t k = set_column_of_[i];
        if (k != SIZE_MAX && (base == nullptr || dirty_[k]))
            row[i] = values_[k].value();
        else if (base != nullptr)
            row[i] = i < base->size() ? (*base)[i] : Value();
        else
            row[i] = DefaultFor(current.columns[i]).value();
    }
}

const Row& EditBuffer::NewRow(const std::vector<schema::ColumnDef>& columns,
                              const schema::TableDefinition& current) {
    assert(mode_ == Mode::kAdd);
    FullRowInto(columns, current, nullptr);
    return write_buffer_;
}

Row& EditBuffer::EditedRow(const std::vector<schema::ColumnDef>& columns,
                           const schema::TableDefinition& current, const Row& stored) {
    assert(mode_ == Mode::kEdit);
    FullRowInto(columns, current, &stored);
    return write_buffer_;
}

}  // namespace jet::dao
