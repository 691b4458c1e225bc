#include "jet/dao/recordset.h"

#include <algorithm>
#include <string_view>

#include "jet/dao/dao_internal.h"
#include "jet/query/text_collation.h"

namespace jet::dao {

void Recordset::Impl::CheckOpen() const {
    if (closed || !db || !db->file) Fail(ErrorNumber::kObjectClosed, "record set " + table);
}

const Variant& Recordset::Impl::CurrentValue(size_t column) const {
    CheckOpen();
    if (edits.active()) return edits.ValueAt(column);
    if (position >= RowCount()) Fail(ErrorNumber::kNoCurrentRecord);
    return rows.ValueAt(position, column);
}

void Recordset::Impl::SetValue(size_t column, const Variant& value) {
    CheckOpen();
    if (!edits.active()) Fail(ErrorNumber::kUpdateWithoutAddNew, "column " + columns[column].name);
    if (columns[column].is_auto_number() || columns[column].is_auto_guid())
        Fail(ErrorNumber::kFieldNotUpdatable, "column " + columns[column].name);
    edits.Set(column, value, columns[column]);
}

size_t Recordset::Impl::ColumnNamed(std::string_view name) const {
    if (auto spelled = by_spelling.find(name); spelled != by_spelling.end()) return spelled->second;
    name_buffer.clear();
    query::AppendFoldCase(name, name_buffer);
    auto it = by_name.find(name_buffer);
    if (it == by_name.end()) return SIZE_MAX;
    if (by_spelling.size() < kSpellings) by_spelling.emplace(name, it->second);
    return it->second;
}

void Recordset::Impl::SetColumns(std::vector<schema::ColumnDef> defs, const std::shared_ptr<Impl>& self) {
    lookups.ForgetCriteria();  // its shapes name positions in the columns replaced here
    columns = std::move(defs);
    rows.SetWidth(columns.size());
    fields.clear();
    by_name.clear();
    by_spelling.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        auto field = std::make_shared<Field::Impl>();
        field->def = columns[i];
        field->recordset = self;
        field->set = self.get();
        field->column = i;
        field->in_recordset = true;
        fields.emplace_back(std::move(field));
        by_name.emplace(NameKey(columns[i].name), i);
    }
}

Recordset::Recordset(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

static Recordset::Impl& Checked(const std::shared_ptr<Recordset::Impl>& impl) {
    if (!impl) Fail(ErrorNumber::kObjectClosed);
    impl->CheckOpen();
    return *impl;
}

bool Recordset::AtEOF() const {
    const Impl& rs = Checked(impl_);
    return rs.position >= rs.RowCount();
}

// Moving away from a row that is being added or edited drops the changes, as the platform does.
void Recordset::MoveFirst() {
    Impl& rs = Checked(impl_);
    rs.edits.Cancel();
    if (rs.RowCount() == 0) Fail(ErrorNumber::kNoCurrentRecord);
    rs.position = 0;
}

void Recordset::MoveNext() {
    Impl& rs = Checked(impl_);
    rs.edits.Cancel();
    if (rs.position >= rs.RowCount()) Fail(ErrorNumber::kNoCurrentRecord);
    ++rs.position;
}

void Recordset::FindFirst(const std::string& criteria) {
    Impl& rs = Checked(impl_);
    rs.edits.Cancel();
    const LookupCache::Binding binding = rs.lookups.Bind(criteria, rs.columns, rs.table, rs.by_name);
    rs.no_match = true;
    if (!binding.satisfiable) return;
    size_t found = 0;
    if (rs.lookups.Find(binding, rs.rows, found)) {
        // A row found becomes the current row.
        rs.position = found;
        rs.no_match = false;
    }
}

bool Recordset::NoMatch() const { return Checked(impl_).no_match; }

dao::Fields Recordset::GetFields() const {
    Checked(impl_);
    auto fields = std::make_shared<Fields::Impl>();
    fields->recordset = impl_;
    return dao::Fields(std::move(fields));
}

Field Recordset::Fields(const std::string& name) const {
    const Impl& rs = Checked(impl_);
    const size_t column = rs.ColumnNamed(name);
    if (column == SIZE_MAX) Fail(ErrorNumber::kItemNotFound, "column " + name);
    return rs.fields[column];
}

void Recordset::AddNew() {
    Impl& rs = Checked(impl_);
    if (rs.read_only) Fail(ErrorNumber::kReadOnly, "record set " + rs.table);
    const schema::TableDefinition& current = rs.Table();
    rs.edits.BeginAdd(rs.columns, rs.db->File(), current);
}

void Recordset::Edit() {
    Impl& rs = Checked(impl_);
    if (rs.read_only) Fail(ErrorNumber::kReadOnly, "record set " + rs.table);
    if (rs.position >= rs.RowCount()) Fail(ErrorNumber::kNoCurrentRecord);
    rs.edits.BeginEdit(rs.rows, rs.position);
}

void Recordset::Update(UpdateType /*type*/, bool /*force*/) {
    Impl& rs = Checked(impl_);
    if (!rs.edits.active()) Fail(ErrorNumber::kUpdateWithoutAddNew);
    DatabaseFile& file = rs.db->File();
    const schema::TableDefinition& current = rs.Table();
    rs.db->snapshots->Invalidate(rs.table);  // queries read the table afresh after this
    if (rs.db->transaction != 0 && rs.journal_transaction != rs.db->transaction) {
        rs.journal_transaction = rs.db->transaction;
        rs.opened_in_transaction = false;
        rs.rows_before = rs.rows.ids().size();
    }
    // Every row a set has decoded is stale from here on, but those this set knows to be current.
    const bool row_current = rs.rows.RowCached(rs.position);
    ++rs.db->changes;
    if (rs.edits.mode() == EditBuffer::Mode::kAdd) {
        const RowId id = ValueOrThrow(file.InsertRow(current, rs.edits.NewRow(rs.columns, current)));
        const auto position = static_cast<uint32_t>(rs.rows.ids().size());
        const bool at_end = rs.position >= rs.rows.ids().size();
        rs.rows.AppendRow(id);
        rs.lookups.Added(rs.edits.values(), position);
        if (at_end) rs.position = rs.rows.ids().size();  // still past the last row
        rs.rows.SavedNewRow(row_current);
    } else {
        const RowId id = rs.rows.ids()[rs.position];
        // Columns this set did not change keep what the file holds now, including columns added to
        // the table after the set was opened: the row decoded for Edit when nothing has changed since,
        // read again otherwise.
        const Row& stored = rs.rows.StoredRow(current, rs.position, row_current);
        Row& changed = rs.edits.EditedRow(rs.columns, current, stored);
        // A row saved unchanged (a merge that keeps the other side's values) costs no write.
        if (changed != stored) ThrowIfError(file.UpdateRow(current, id, changed, stored));
        const auto position = static_cast<uint32_t>(rs.position);
        rs.lookups.Edited(stored, rs.rows.table_positions(), rs.edits.values(), position);
        // The saved row is what the file holds now: it stays decoded as the current row (and the
        // stored one's buffers serve the next save).
        rs.rows.SavedRow(rs.position, changed);
    }
    rs.edits.Cancel();
}

void RevertToTransactionStart(Recordset::Impl& rs) {
    rs.edits.Forget();
    rs.lookups.Clear();
    rs.journal_transaction = 0;
    rs.rows.ForgetCachedRow();
    DatabaseFile& file = rs.db->File();
    const schema::TableDefinition& current = rs.Table();
    // The set's columns by their position in the table as the file holds it.
    rs.rows.MapColumns(rs.columns, current);
    if (rs.opened_in_transaction) {
        rs.opened_in_transaction = false;
        rs.rows.ClearRows();
        ThrowIfError(file.ScanRowIds(current, [&](RowId id) {
            rs.rows.AppendRow(id);
            return true;
        }));
    } else if (rs.rows.ids().size() > rs.rows_before) {
        rs.rows.KeepRows(rs.rows_before);  // rows it edited are read from the file again when visited
    }
    rs.position = std::min(rs.position, rs.rows.ids().size());
}

void Recordset::CancelUpdate() {
    Impl& rs = Checked(impl_);
    if (!rs.edits.active()) Fail(ErrorNumber::kUpdateWithoutAddNew);
    rs.edits.Cancel();
}

int32_t Recordset::RecordCount() const { return static_cast<int32_t>(Checked(impl_).RowCount()); }

void Recordset::Close() {
    if (!impl_ || impl_->closed) return;
    impl_->closed = true;
    impl_->rows.Release();
    impl_->lookups.Release();
    impl_->edits.Release();
}

}  // namespace jet::dao
