#include "jet/dao/lookup_cache.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "jet/dao/dao_internal.h"

namespace jet::dao {
namespace {

// The lookup's key from `part`, the values of the lookup's columns in their order.
bool KeyOfPart(const std::vector<size_t>& columns, const std::vector<ColumnType>& types, const Row& part,
               std::string& key) {
    return query::BoundCriteria::CompositeKey(
        columns, types,
        [&](size_t column) -> const Value& {
            const auto k = std::find(columns.begin(), columns.end(), column) - columns.begin();
            return part[static_cast<size_t>(k)];
        },
        key);
}

}  // namespace

LookupCache::Binding LookupCache::Bind(const std::string& criteria,
                                       const std::vector<schema::ColumnDef>& columns,
                                       const std::string& table,
                                       const std::unordered_map<std::string, size_t>& by_name) {
    if (!criteria_) criteria_.emplace(columns, table, by_name);
    if (criteria_->Bind(criteria))
        return Binding{&criteria_->columns(), &criteria_->types(), &criteria_->key(), true};
    if (!last_bound_ || last_criteria_ != criteria) {
        last_bound_.reset();
        auto parsed = query::ParseCriteria(criteria);
        ThrowIfError(parsed.status());
        auto bound = query::BoundCriteria::Bind(*parsed, columns, table, &by_name);
        ThrowIfError(bound.status());
        last_bound_ = std::move(bound).value();
        last_criteria_ = criteria;
    }
    return Binding{&last_bound_->columns(), &last_bound_->types(), &last_bound_->key(),
                   last_bound_->satisfiable()};
}

bool LookupCache::Find(const Binding& binding, const RowSource& rows, size_t& position) {
    assert(binding.satisfiable);
    // One lookup per set of compared columns, built on first use and kept in step by Update.
    auto lookup = std::find_if(lookups_.begin(), lookups_.end(),
                               [&](const Lookup& l) { return l.columns == *binding.columns; });
    if (lookup == lookups_.end()) {
        Lookup fresh{*binding.columns, *binding.types, {}};
        FillLookup(fresh, rows);
        lookups_.push_back(std::move(fresh));
        lookup = lookups_.end() - 1;
    }
    std::string& key = key_buffer_;
    const std::string& wanted = *binding.key;
    bool found = false;
    // Only a found row's key columns are made values here.
    lookup->rows.Find(wanted, [&](uint32_t at) {
        const bool keyed = query::BoundCriteria::CompositeKey(
            lookup->columns, lookup->types,
            [&](size_t column) -> const Value& { return rows.ValueAt(at, column).value(); }, key);
        if (!keyed || key != wanted) return false;
        position = at;
        found = true;
        return true;
    });
    return found;
}

void LookupCache::Added(const std::vector<Variant>& values, uint32_t position) {
    std::string& key = key_buffer_;
    for (Lookup& lookup : lookups_) {
        const bool keyed = query::BoundCriteria::CompositeKey(
            lookup.columns, lookup.types, [&](size_t i) -> const Value& { return values[i].value(); }, key);
        if (keyed) lookup.rows.Add(key, position);
    }
}

void LookupCache::Edited(const Row& stored, const std::vector<size_t>& table_positions,
                         const std::vector<Variant>& values, uint32_t position) {
    static const Value kNull;
    auto old_value = [&](size_t k) -> const Value& {
        const size_t i = table_positions[k];
        return i < stored.size() ? stored[i] : kNull;
    };
    auto new_value = [&](size_t k) -> const Value& { return values[k].value(); };
    std::string& old_key = key_buffer_;
    std::string new_key;
    for (Lookup& lookup : lookups_) {
        const bool had_key =
            query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, old_value, old_key);
        const bool has_key =
            query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, new_value, new_key);
        if (had_key == has_key && old_key == new_key) continue;
        if (had_key) lookup.rows.Remove(old_key, position);
        if (has_key) lookup.rows.Add(new_key, position);
    }
}

bool LookupCache::KeyAt(const Lookup& lookup, const RowSource& rows, size_t at, std::string& key) {
    auto cached = [&](size_t column) -> const Value& { return rows.ValueAt(at, column).value(); };
    if (!rows.keyset() || rows.KeptCurrent() || rows.RowCached(at))
        return query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, cached, key);
    // A row not at hand is read for the lookup's columns alone.
    std::vector<size_t> positions;
    for (size_t c : lookup.columns) {
        if (rows.table_positions()[c] == SIZE_MAX)
            return query::BoundCriteria::CompositeKey(lookup.columns, lookup.types, cached, key);
        positions.push_back(rows.table_positions()[c]);
    }
    ThrowIfError(rows.File().ReadRow(rows.Table(), rows.ids()[at], positions, &key_row_));
    return KeyOfPart(lookup.columns, lookup.types, key_row_, key);
}

void LookupCache::FillLookup(Lookup& lookup, const RowSource& rows) {
    const size_t count = rows.RowCount();
    lookup.rows.Reserve(count);
    std::string key;
    size_t walked = 0;  // the lookup holds positions [0, walked)
    std::vector<size_t> positions;
    for (size_t c : lookup.columns) positions.push_back(rows.table_positions()[c]);
    const bool stored = std::find(positions.begin(), positions.end(), SIZE_MAX) == positions.end();
    if (rows.keyset() && !rows.HasKeptValues() && stored) {
        // A dynaset holds the table's rows in scan order, then the rows added through it: one scan
        // of the lookup's columns gives the keys of the rows as long as they come in the set's
        // order. A row the scan passes in another place (one added through the set, or by another
        // set) is read on its own below.
        ThrowIfError(rows.File().ScanRows(rows.Table(), positions, [&](RowId id, const Row& part) {
            if (walked >= count) return false;
            if (rows.ids()[walked] != id) return true;
            if (KeyOfPart(lookup.columns, lookup.types, part, key))
                lookup.rows.Add(key, static_cast<uint32_t>(walked));
            ++walked;
            return true;
        }));
    }
    for (size_t i = walked; i < count; ++i)
        if (KeyAt(lookup, rows, i, key)) lookup.rows.Add(key, static_cast<uint32_t>(i));
}

}  // namespace jet::dao
