#include "jet/dao/table_snapshot.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "jet/dao/dao_internal.h"

namespace jet::dao {

std::vector<uint32_t> TableSnapshot::Matching(const query::BoundCriteria& where) {
    std::vector<uint32_t> matching;
    if (!where.satisfiable()) return matching;
    static const Value kNull;
    auto getter = [&](const Row& row) {
        return [&row](size_t i) -> const Value& { return i < row.size() ? row[i] : kNull; };
    };
    auto lookup = std::find_if(lookups_.begin(), lookups_.end(),
                               [&](const Lookup& l) { return l.columns == where.columns(); });
    if (lookup == lookups_.end()) {
        Lookup fresh{where.columns(), where.types(), {}};
        std::string key;
        for (size_t i = 0; i < rows.size(); ++i)
            if (query::BoundCriteria::CompositeKey(fresh.columns, fresh.types, getter(rows[i]), key))
                fresh.rows[std::hash<std::string_view>{}(key)].push_back(static_cast<uint32_t>(i));
        lookups_.push_back(std::move(fresh));
        lookup = lookups_.end() - 1;
    }
    auto hit = lookup->rows.find(std::hash<std::string_view>{}(where.key()));
    if (hit == lookup->rows.end()) return matching;
    for (uint32_t position : hit->second)  // keys whose hashes collide are told apart here
        if (where.Matches(getter(rows[position]))) matching.push_back(position);
    return matching;
}

std::shared_ptr<TableSnapshot> TableSnapshots::Get(DatabaseFile& file, const std::string& table) {
    forgotten_only_ = false;
    const std::string key = NameKey(table);
    auto it =
        std::find_if(recent_.begin(), recent_.end(), [&](const auto& entry) { return entry.first == key; });
    if (it != recent_.end()) {
        recent_.splice(recent_.begin(), recent_, it);
        return recent_.front().second;
    }
    const schema::TableDefinition& def = *ValueOrThrow(file.Table(table));
    auto snapshot = std::make_shared<TableSnapshot>();
    snapshot->definition = def;
    ThrowIfError(file.ScanRows(def, [&](RowId, const Row& row) {
        snapshot->rows.push_back(row);
        return true;
    }));
    recent_.emplace_front(key, snapshot);
    if (recent_.size() > kKept) recent_.pop_back();
    return snapshot;
}

void TableSnapshots::Invalidate(const std::string& table) {
    if (forgotten_only_ && forgotten_ == table) return;
    const std::string key = NameKey(table);
    recent_.remove_if([&](const auto& entry) { return entry.first == key; });
    streamed_.erase(key);
    forgotten_ = table;
    forgotten_only_ = true;
}

bool TableSnapshots::StreamQuery(const std::string& table) {
    forgotten_only_ = false;
    const std::string key = NameKey(table);
    if (std::any_of(recent_.begin(), recent_.end(), [&](const auto& entry) { return entry.first == key; }))
        return false;
    return ++streamed_[key] <= kStreamedQueries;
}

}  // namespace jet::dao
