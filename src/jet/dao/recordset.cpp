#include "jet/dao/recordset.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "jet/dao/dao_internal.h"
#include "jet/query/criteria.h"
#include "jet/query/text_collation.h"
#include "jet/rows/random_guid.h"

namespace jet::dao {
namespace {

// The row's values for the table's current definition: the set's columns by column id, the rest from
// `base` (the row as stored, for an edit) or the column's default (for a new row).
Row FullRow(const Recordset::Impl& rs, const schema::TableDefinition& current, const Row* base) {
    Row row(current.columns.size());
    for (size_t i = 0; i < current.columns.size(); ++i) {
        const schema::ColumnDef& column = current.columns[i];
        auto mine = std::find_if(rs.columns.begin(), rs.columns.end(),
                                 [&](const schema::ColumnDef& c) { return c.column_id == column.column_id; });
        if (mine != rs.columns.end()) {
            const auto k = static_cast<size_t>(mine - rs.columns.begin());
            if (base == nullptr || rs.dirty[k]) {
                row[i] = rs.buffer[k].value();
                continue;
            }
        }
        if (base != nullptr)
            row[i] = i < base->size() ? (*base)[i] : Value();
        else
            row[i] = DefaultFor(column).value();
    }
    return row;
}

// The lookup's key of a row into `key`; false when a key column is Null (such rows match nothing).
bool KeyOf(const Recordset::Impl::Lookup& lookup, const std::vector<Variant>& values, std::string& key) {
    return query::BoundCriteria::CompositeKey(
        lookup.columns, lookup.types, [&](size_t i) -> const Value& { return values[i].value(); }, key);
}

uint64_t HashOf(const std::string& key) { return std::hash<std::string_view>{}(key); }

}  // namespace

void Recordset::Impl::CheckOpen() const {
    if (closed || !db || !db->file) Fail(ErrorNumber::kObjectClosed, "record set " + table);
}

const std::vector<Variant>& Recordset::Impl::RowValues(size_t at) const {
    if (RowCached(at)) return cached_values;
    cached_position = SIZE_MAX;
    if (keyset) ThrowIfError(db->File().ReadRow(db->CurrentTable(table), ids[at], &read_buffer));
    CacheRow(keyset ? read_buffer : source->rows[result_rows[at]], at);
    return cached_values;
}

void Recordset::Impl::CacheRow(const Row& row, size_t at) const {
    // Assigned in place: a reference to a value of the last row read stays a valid object, and
    // the values' text buffers are reused.
    static const Value kNull;
    cached_values.resize(table_positions.size());
    for (size_t k = 0; k < table_positions.size(); ++k) {
        const size_t i = table_positions[k];
        cached_values[k].Assign(i < row.size() ? row[i] : kNull);
    }
    cached_position = at;
    cached_changes = db->changes;
}

bool Recordset::Impl::KeyAt(const Lookup& lookup, size_t at, std::string& key) const {
    std::vector<size_t> positions;
    if (keyset && !RowCached(at)) {
        for (size_t c : lookup.columns) positions.push_back(table_positions[c]);
    }
    if (positions.empty() || std::find(positions.begin(), positions.end(), SIZE_MAX) != positions.end())
        return KeyOf(lookup, RowValues(at), key);
    const Row part = ValueOrThrow(db->File().ReadRow(db->CurrentTable(table), ids[at], positions));
    return query::BoundCriteria::CompositeKey(
        lookup.columns, lookup.types,
        [&](size_t column) -> const Value& {
            const auto k =
                std::find(lookup.columns.begin(), lookup.columns.end(), column) - lookup.columns.begin();
            return part[static_cast<size_t>(k)];
        },
        key);
}

const Variant& Recordset::Impl::CurrentValue(size_t column) const {
    CheckOpen();
    if (edit != EditMode::kNone) return buffer[column];
    if (position >= RowCount()) Fail(ErrorNumber::kNoCurrentRecord);
    return RowValues(position)[column];
}

void Recordset::Impl::SetValue(size_t column, const Variant& value) {
    CheckOpen();
    if (edit == EditMode::kNone) Fail(ErrorNumber::kUpdateWithoutAddNew, "column " + columns[column].name);
    if (columns[column].is_auto_number() || columns[column].is_auto_guid())
        Fail(ErrorNumber::kFieldNotUpdatable, "column " + columns[column].name);
    AssignColumnValue(value, columns[column], buffer[column]);
    dirty[column] = true;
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
    criteria.reset();  // its shapes name positions in the columns replaced here
    columns = std::move(defs);
    fields.clear();
    by_name.clear();
    by_spelling.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        auto field = std::make_shared<Field::Impl>();
        field->def = columns[i];
        field->recordset = self;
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
    rs.edit = Impl::EditMode::kNone;
    if (rs.RowCount() == 0) Fail(ErrorNumber::kNoCurrentRecord);
    rs.position = 0;
}

void Recordset::MoveNext() {
    Impl& rs = Checked(impl_);
    rs.edit = Impl::EditMode::kNone;
    if (rs.position >= rs.RowCount()) Fail(ErrorNumber::kNoCurrentRecord);
    ++rs.position;
}

void Recordset::FindFirst(const std::string& criteria) {
    Impl& rs = Checked(impl_);
    rs.edit = Impl::EditMode::kNone;
    // Texts that differ only in their literals share one binding (criteria_cache.h); a text the
    // cache declines is parsed and bound in full, which also gives its error, and kept for the next
    // search with the same text.
    if (!rs.criteria) rs.criteria.emplace(rs.columns, rs.table, rs.by_name);
    const std::vector<size_t>* columns = nullptr;
    const std::vector<ColumnType>* types = nullptr;
    const std::string* wanted = nullptr;
    const bool cached = rs.criteria->Bind(criteria);
    if (cached) {
        columns = &rs.criteria->columns();
        types = &rs.criteria->types();
        wanted = &rs.criteria->key();
    } else {
        if (!rs.last_bound || rs.last_criteria != criteria) {
            rs.last_bound.reset();
            auto parsed = query::ParseCriteria(criteria);
            ThrowIfError(parsed.status());
            auto bound = query::BoundCriteria::Bind(*parsed, rs.columns, rs.table, &rs.by_name);
            ThrowIfError(bound.status());
            rs.last_bound = std::move(bound).value();
            rs.last_criteria = criteria;
        }
        columns = &rs.last_bound->columns();
        types = &rs.last_bound->types();
        wanted = &rs.last_bound->key();
    }
    rs.no_match = true;
    if (!cached && !rs.last_bound->satisfiable()) return;
    // One lookup per set of compared columns, built on first use and kept in step by Update.
    auto lookup = std::find_if(rs.lookups.begin(), rs.lookups.end(),
                               [&](const Impl::Lookup& l) { return l.columns == *columns; });
    if (lookup == rs.lookups.end()) {
        Impl::Lookup fresh{*columns, *types, {}};
        const size_t count = rs.RowCount();
        fresh.rows.Reserve(count);
        std::string key;
        for (size_t i = 0; i < count; ++i)
            if (rs.KeyAt(fresh, i, key)) fresh.rows.Add(HashOf(key), static_cast<uint32_t>(i));
        rs.lookups.push_back(std::move(fresh));
        lookup = rs.lookups.end() - 1;
    }
    std::string& key = rs.key_buffer;
    // A row found is read whole: it becomes the current row, whose values are read next.
    lookup->rows.Find(HashOf(*wanted), [&](uint32_t position) {
        if (!KeyOf(*lookup, rs.RowValues(position), key) || key != *wanted) return false;
        rs.position = position;
        rs.no_match = false;
        return true;
    });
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
    const schema::TableDefinition& current = rs.db->CurrentTable(rs.table);
    rs.edit = Impl::EditMode::kNone;
    // The buffer of the last row added or edited is reused; the defaults are evaluated once.
    if (rs.defaults.size() != rs.columns.size()) {
        rs.defaults.clear();
        for (const schema::ColumnDef& column : rs.columns) rs.defaults.push_back(DefaultFor(column));
    }
    rs.buffer.resize(rs.columns.size());
    for (size_t i = 0; i < rs.columns.size(); ++i) {
        if (rs.columns[i].is_auto_number())
            rs.buffer[i] = Variant(Value::Long(ValueOrThrow(rs.db->File().NextAutoNumber(current))));
        else if (rs.columns[i].is_auto_guid())
            rs.buffer[i] = Variant(rows::RandomGuid());
        else
            rs.buffer[i] = rs.defaults[i];
    }
    rs.dirty.assign(rs.columns.size(), false);
    rs.edit = Impl::EditMode::kAdd;
}

void Recordset::Edit() {
    Impl& rs = Checked(impl_);
    if (rs.read_only) Fail(ErrorNumber::kReadOnly, "record set " + rs.table);
    if (rs.position >= rs.RowCount()) Fail(ErrorNumber::kNoCurrentRecord);
    rs.edit = Impl::EditMode::kNone;
    rs.buffer = rs.RowValues(rs.position);
    rs.dirty.assign(rs.columns.size(), false);
    rs.edit = Impl::EditMode::kEdit;
}

void Recordset::Update(UpdateType /*type*/, bool /*force*/) {
    Impl& rs = Checked(impl_);
    if (rs.edit == Impl::EditMode::kNone) Fail(ErrorNumber::kUpdateWithoutAddNew);
    DatabaseFile& file = rs.db->File();
    const schema::TableDefinition& current = rs.db->CurrentTable(rs.table);
    rs.db->snapshots->Invalidate(rs.table);  // queries read the table afresh after this
    if (rs.db->transaction != 0 && rs.journal_transaction != rs.db->transaction) {
        rs.journal_transaction = rs.db->transaction;
        rs.opened_in_transaction = false;
        rs.rows_before = rs.ids.size();
    }
    // Every row a set has decoded is stale from here on, but those this set knows to be current.
    const bool row_current = rs.RowCached(rs.position);
    ++rs.db->changes;
    if (rs.edit == Impl::EditMode::kAdd) {
        const RowId id = ValueOrThrow(file.InsertRow(current, FullRow(rs, current, nullptr)));
        const auto position = static_cast<uint32_t>(rs.ids.size());
        const bool at_end = rs.position >= rs.ids.size();
        rs.ids.push_back(id);
        std::string& key = rs.key_buffer;
        for (Impl::Lookup& lookup : rs.lookups)
            if (KeyOf(lookup, rs.buffer, key)) lookup.rows.Add(HashOf(key), position);
        if (at_end) rs.position = rs.ids.size();              // still past the last row
        if (row_current) rs.cached_changes = rs.db->changes;  // a new row changes no other
    } else {
        const RowId id = rs.ids[rs.position];
        // Columns this set did not change keep what the file holds now, including columns added to
        // the table after the set was opened: the row decoded for Edit when nothing has changed since,
        // read again otherwise.
        if (!row_current) ThrowIfError(file.ReadRow(current, id, &rs.read_buffer));
        const Row& stored = rs.read_buffer;
        Row changed = FullRow(rs, current, &stored);
        // A row saved unchanged (a merge that keeps the other side's values) costs no write.
        if (changed != stored) ThrowIfError(file.UpdateRow(current, id, changed, stored));
        const auto position = static_cast<uint32_t>(rs.position);
        static const Value kNull;
        auto old_value = [&](size_t k) -> const Value& {
            const size_t i = rs.table_positions[k];
            return i < stored.size() ? stored[i] : kNull;
        };
        auto new_value = [&](size_t k) -> const Value& { return rs.buffer[k].value(); };
        std::string& old_key = rs.key_buffer;
        std::string new_key;
        for (Impl::Lookup& lookup : rs.lookups) {
            const bool had_key =
                query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, old_value, old_key);
            const bool has_key =
                query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, new_value, new_key);
            if (had_key == has_key && old_key == new_key) continue;
            if (had_key) lookup.rows.Remove(HashOf(old_key), position);
            if (has_key) lookup.rows.Add(HashOf(new_key), position);
        }
        // The saved row is what the file holds now: it stays decoded as the current row.
        rs.read_buffer = std::move(changed);
        rs.CacheRow(rs.read_buffer, rs.position);
    }
    rs.edit = Impl::EditMode::kNone;
}

void RevertToTransactionStart(Recordset::Impl& rs) {
    rs.edit = Recordset::Impl::EditMode::kNone;
    rs.buffer.clear();
    rs.lookups.clear();
    rs.journal_transaction = 0;
    rs.ForgetCachedRow();
    DatabaseFile& file = rs.db->File();
    const schema::TableDefinition& current = rs.db->CurrentTable(rs.table);
    // The set's columns by their position in the table as the file holds it.
    for (size_t k = 0; k < rs.columns.size(); ++k) {
        rs.table_positions[k] = SIZE_MAX;
        for (size_t i = 0; i < current.columns.size(); ++i)
            if (current.columns[i].column_id == rs.columns[k].column_id) rs.table_positions[k] = i;
    }
    if (rs.opened_in_transaction) {
        rs.opened_in_transaction = false;
        rs.ids.clear();
        ThrowIfError(file.ScanRowIds(current, [&](RowId id) {
            rs.ids.push_back(id);
            return true;
        }));
    } else if (rs.ids.size() > rs.rows_before) {
        rs.ids.resize(rs.rows_before);  // rows it edited are read from the file again when visited
    }
    rs.position = std::min(rs.position, rs.ids.size());
}

void Recordset::CancelUpdate() {
    Impl& rs = Checked(impl_);
    if (rs.edit == Impl::EditMode::kNone) Fail(ErrorNumber::kUpdateWithoutAddNew);
    rs.edit = Impl::EditMode::kNone;
}

int32_t Recordset::RecordCount() const { return static_cast<int32_t>(Checked(impl_).RowCount()); }

void Recordset::Close() {
    if (!impl_ || impl_->closed) return;
    impl_->closed = true;
    impl_->ids = {};
    impl_->result_rows = {};
    impl_->source.reset();
    impl_->cached_values = {};
    impl_->ForgetCachedRow();
    impl_->lookups = {};
    impl_->buffer = {};
}

}  // namespace jet::dao
