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

// The row's values for the table's current definition into `row` (its buffers reused): the set's
// columns by column id, the rest from `base` (the row as stored, for an edit) or the column's
// default (for a new row).
void FullRowInto(Recordset::Impl& rs, const schema::TableDefinition& current, const Row* base, Row& row) {
    if (rs.mapped_definition != &current || rs.set_column_of.size() != current.columns.size()) {
        rs.set_column_of.assign(current.columns.size(), SIZE_MAX);
        for (size_t i = 0; i < current.columns.size(); ++i)
            for (size_t k = 0; k < rs.columns.size(); ++k)
                if (rs.columns[k].column_id == current.columns[i].column_id) rs.set_column_of[i] = k;
        rs.mapped_definition = &current;
    }
    row.resize(current.columns.size());
    for (size_t i = 0; i < current.columns.size(); ++i) {
        const size_t k = rs.set_column_of[i];
        if (k != SIZE_MAX && (base == nullptr || rs.dirty[k]))
            row[i] = rs.buffer[k].value();
        else if (base != nullptr)
            row[i] = i < base->size() ? (*base)[i] : Value();
        else
            row[i] = DefaultFor(current.columns[i]).value();
    }
}

// The lookup's key of a row into `key`; false when a key column is Null (such rows match nothing).
bool KeyOf(const Recordset::Impl::Lookup& lookup, const std::vector<Variant>& values, std::string& key) {
    return query::BoundCriteria::CompositeKey(
        lookup.columns, lookup.types, [&](size_t i) -> const Value& { return values[i].value(); }, key);
}

// The lookup's key from `part`, the values of the lookup's columns in their order.
bool KeyOfPart(const Recordset::Impl::Lookup& lookup, const Row& part, std::string& key) {
    return query::BoundCriteria::CompositeKey(
        lookup.columns, lookup.types,
        [&](size_t column) -> const Value& {
            const auto k =
                std::find(lookup.columns.begin(), lookup.columns.end(), column) - lookup.columns.begin();
            return part[static_cast<size_t>(k)];
        },
        key);
}

}  // namespace

void Recordset::Impl::CheckOpen() const {
    if (closed || !db || !db->file) Fail(ErrorNumber::kObjectClosed, "record set " + table);
}

void Recordset::Impl::CacheRowAt(size_t at) const {
    if (RowCached(at)) return;
    cached_position = SIZE_MAX;
    ++cached_stamp;
    unkept_read = false;
    whole_read = false;
    // A dynaset's row is read whole at once: it is about to be shown, searched or edited. A query
    // result with kept values reads its other columns when one of them is asked for.
    if (keyset && !KeptCurrent()) {
        ThrowIfError(db->File().ReadRow(Table(), ids[at], &read_buffer));
        whole_read = true;
    }
    cached_position = at;
    cached_changes = db->changes;
}

void Recordset::Impl::CachedWhole(size_t at) const {
    ++cached_stamp;
    unkept_read = false;
    whole_read = true;
    cached_position = at;
    cached_changes = db->changes;
}

void Recordset::Impl::FillColumn(size_t column) const {
    static const Value kNull;
    Variant& into = cached_values[column];
    const size_t i = table_positions[column];
    if (!keyset) {
        const Row& row = source->rows[result_rows[cached_position]];
        into.Assign(i < row.size() ? row[i] : kNull);
    } else if (whole_read) {
        into.Assign(i < read_buffer.size() ? read_buffer[i] : kNull);
    } else if (kept_column[column] != SIZE_MAX) {
        kept->Get(kept_rows[cached_position], kept_column[column], into);
    } else {
        // The columns not kept are read together: whoever reads one of them reads the others too.
        ThrowIfError(db->File().ReadRow(Table(), ids[cached_position], unkept_positions, &unkept_buffer));
        unkept_read = true;
        for (size_t j = 0; j < unkept_columns.size(); ++j) {
            cached_values[unkept_columns[j]].Swap(unkept_buffer[j]);
            filled[unkept_columns[j]] = cached_stamp;
        }
    }
    filled[column] = cached_stamp;
}

const Variant& Recordset::Impl::ValueAt(size_t at, size_t column) const {
    CacheRowAt(at);
    if (filled[column] != cached_stamp) FillColumn(column);
    return cached_values[column];
}

const std::vector<Variant>& Recordset::Impl::RowValues(size_t at) const {
    CacheRowAt(at);
    for (size_t k = 0; k < columns.size(); ++k)
        if (filled[k] != cached_stamp) FillColumn(k);
    return cached_values;
}

bool Recordset::Impl::KeyAt(const Lookup& lookup, size_t at, std::string& key) const {
    auto cached = [&](size_t column) -> const Value& { return ValueAt(at, column).value(); };
    if (!keyset || KeptCurrent() || RowCached(at))
        return query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, cached, key);
    // A row not at hand is read for the lookup's columns alone.
    std::vector<size_t> positions;
    for (size_t c : lookup.columns) {
        if (table_positions[c] == SIZE_MAX)
            return query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, cached, key);
        positions.push_back(table_positions[c]);
    }
    ThrowIfError(db->File().ReadRow(Table(), ids[at], positions, &key_row));
    return KeyOfPart(lookup, key_row, key);
}

void Recordset::Impl::FillLookup(Lookup& lookup) const {
    const size_t count = RowCount();
    lookup.rows.Reserve(count);
    std::string key;
    size_t walked = 0;  // the lookup holds positions [0, walked)
    std::vector<size_t> positions;
    for (size_t c : lookup.columns) positions.push_back(table_positions[c]);
    const bool stored = std::find(positions.begin(), positions.end(), SIZE_MAX) == positions.end();
    if (keyset && !kept && stored) {
        // A dynaset holds the table's rows in scan order, then the rows added through it: one scan
        // of the lookup's columns gives the keys of the rows as long as they come in the set's
        // order. A row the scan passes in another place (one added through the set, or by another
        // set) is read on its own below.
        ThrowIfError(db->File().ScanRows(Table(), positions, [&](RowId id, const Row& part) {
            if (walked >= count) return false;
            if (ids[walked] != id) return true;
            if (KeyOfPart(lookup, part, key)) lookup.rows.Add(key, static_cast<uint32_t>(walked));
            ++walked;
            return true;
        }));
    }
    for (size_t i = walked; i < count; ++i)
        if (KeyAt(lookup, i, key)) lookup.rows.Add(key, static_cast<uint32_t>(i));
}

const Variant& Recordset::Impl::CurrentValue(size_t column) const {
    CheckOpen();
    if (edit != EditMode::kNone) return buffer[column];
    if (position >= RowCount()) Fail(ErrorNumber::kNoCurrentRecord);
    return ValueAt(position, column);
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
    ForgetCachedRow();
    cached_values.assign(columns.size(), Variant());
    filled.assign(columns.size(), 0);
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
        rs.FillLookup(fresh);
        rs.lookups.push_back(std::move(fresh));
        lookup = rs.lookups.end() - 1;
    }
    std::string& key = rs.key_buffer;
    // A row found becomes the current row; only its key columns are made values here.
    lookup->rows.Find(*wanted, [&](uint32_t position) {
        const bool keyed = query::BoundCriteria::CompositeKey(
            lookup->columns, lookup->types,
            [&](size_t column) -> const Value& { return rs.ValueAt(position, column).value(); }, key);
        if (!keyed || key != *wanted) return false;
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
    const schema::TableDefinition& current = rs.Table();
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
    rs.CacheRowAt(rs.position);
    if (rs.whole_read) {
        // Straight from the row as read, without making the cached values first.
        static const Value kNull;
        rs.buffer.resize(rs.columns.size());
        for (size_t k = 0; k < rs.columns.size(); ++k) {
            const size_t i = rs.table_positions[k];
            rs.buffer[k].Assign(i < rs.read_buffer.size() ? rs.read_buffer[i] : kNull);
        }
    } else {
        rs.buffer = rs.RowValues(rs.position);
    }
    rs.dirty.assign(rs.columns.size(), false);
    rs.edit = Impl::EditMode::kEdit;
}

void Recordset::Update(UpdateType /*type*/, bool /*force*/) {
    Impl& rs = Checked(impl_);
    if (rs.edit == Impl::EditMode::kNone) Fail(ErrorNumber::kUpdateWithoutAddNew);
    DatabaseFile& file = rs.db->File();
    const schema::TableDefinition& current = rs.Table();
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
        FullRowInto(rs, current, nullptr, rs.write_buffer);
        const RowId id = ValueOrThrow(file.InsertRow(current, rs.write_buffer));
        const auto position = static_cast<uint32_t>(rs.ids.size());
        const bool at_end = rs.position >= rs.ids.size();
        rs.ids.push_back(id);
        std::string& key = rs.key_buffer;
        for (Impl::Lookup& lookup : rs.lookups)
            if (KeyOf(lookup, rs.buffer, key)) lookup.rows.Add(key, position);
        if (at_end) rs.position = rs.ids.size();              // still past the last row
        if (row_current) rs.cached_changes = rs.db->changes;  // a new row changes no other
    } else {
        const RowId id = rs.ids[rs.position];
        // Columns this set did not change keep what the file holds now, including columns added to
        // the table after the set was opened: the row decoded for Edit when nothing has changed since,
        // read again otherwise.
        if (!row_current) ThrowIfError(file.ReadRow(current, id, &rs.read_buffer));
        const Row& stored = rs.read_buffer;
        Row& changed = rs.write_buffer;
        FullRowInto(rs, current, &stored, changed);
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
            if (had_key) lookup.rows.Remove(old_key, position);
            if (has_key) lookup.rows.Add(new_key, position);
        }
        // The saved row is what the file holds now: it stays decoded as the current row (and the
        // stored one's buffers serve the next save).
        std::swap(rs.read_buffer, rs.write_buffer);
        rs.CachedWhole(rs.position);
    }
    rs.edit = Impl::EditMode::kNone;
}

void RevertToTransactionStart(Recordset::Impl& rs) {
    rs.edit = Recordset::Impl::EditMode::kNone;
    rs.buffer.clear();
    rs.lookups.clear();
    rs.journal_transaction = 0;
    rs.ForgetCachedRow();
    rs.mapped_definition = nullptr;
    DatabaseFile& file = rs.db->File();
    const schema::TableDefinition& current = rs.Table();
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
    impl_->kept.reset();
    impl_->kept_rows = {};
    impl_->ForgetCachedRow();
    impl_->lookups = {};
    impl_->buffer = {};
}

}  // namespace jet::dao
