#include "jet/dao/recordset_loader.h"

#include <algorithm>
#include <numeric>

#include "jet/query/criteria.h"
#include "jet/query/select_statement.h"
#include "jet/query/sort_keys.h"
#include "jet/query/text_collation.h"

namespace jet::dao {
namespace {

std::shared_ptr<Recordset::Impl> NewSet(const std::shared_ptr<Database::Impl>& db, const std::string& table) {
    auto rs = std::make_shared<Recordset::Impl>();
    rs->db = db;
    rs->table = table;
    rs->rows.Attach(db.get(), table);
    return rs;
}

// A query names a column the table lacks: the platform takes it for a parameter nobody supplied.
[[noreturn]] void MissingColumn(const std::string& shown, size_t position) {
    throw Error(Status::Error(ErrorNumber::kTooFewParameters,
                              "no column " + shown + " (at character " + std::to_string(position) + ")"));
}

size_t Resolve(const schema::TableDefinition& def, const query::ColumnName& name) {
    const std::string shown = name.table.empty() ? name.column : name.table + "." + name.column;
    if (!name.table.empty() && NameKey(name.table) != NameKey(def.name)) MissingColumn(shown, name.position);
    const std::string key = NameKey(name.column);
    for (size_t i = 0; i < def.columns.size(); ++i)
        if (NameKey(def.columns[i].name) == key) return i;
    MissingColumn(shown, name.position);
}

}  // namespace

Recordset OpenDynaset(const std::shared_ptr<Database::Impl>& db, const std::string& table, bool read_only) {
    DatabaseFile& file = db->File();
    const schema::TableDefinition& def = db->CurrentTable(table);
    auto rs = NewSet(db, def.name);
    rs->read_only = read_only || !file.writable();
    rs->SetColumns(def.columns, rs);
    std::vector<RowId> ids;
    ThrowIfError(file.ScanRowIds(def, [&](RowId id) {
        ids.push_back(id);
        return true;
    }));
    rs->rows.SetDynasetRows(std::move(ids), def.columns.size());
    if (db->transaction != 0) {
        // Its rows may include changes the transaction drops again.
        rs->journal_transaction = db->transaction;
        rs->opened_in_transaction = true;
    }
    if (!rs->read_only) {
        std::erase_if(db->dynasets,
                      [](const std::weak_ptr<Recordset::Impl>& weak) { return weak.expired(); });
        db->dynasets.push_back(rs);
    }
    return Recordset(rs);
}

Recordset OpenQueryResult(const std::shared_ptr<Database::Impl>& db, const std::string& sql) {
    auto parsed = query::ParseSelect(sql);
    ThrowIfError(parsed.status());
    const query::SelectStatement& statement = *parsed;
    // A table queried once or twice is read for the query (and what the result does not keep
    // again when visited) instead of being copied whole: the text merge reads each group and text
    // table once per tree.
    const schema::TableDefinition& current = db->CurrentTable(statement.table);
    const bool streamed = db->snapshots->StreamQuery(current.name);
    std::shared_ptr<TableSnapshot> source;
    if (!streamed) source = db->snapshots->Get(db->File(), statement.table);
    const schema::TableDefinition& def = streamed ? current : source->definition;

    std::vector<size_t> selected;
    if (statement.all_columns) {
        selected.resize(def.columns.size());
        std::iota(selected.begin(), selected.end(), size_t{0});
    } else {
        for (const query::ColumnName& name : statement.columns) selected.push_back(Resolve(def, name));
    }
    std::vector<std::pair<size_t, bool>> order;  // column, descending
    for (const query::OrderTerm& term : statement.order_by)
        order.emplace_back(Resolve(def, term.column), term.descending);
    std::optional<query::BoundCriteria> where;
    if (statement.where) {
        auto bound = query::BoundCriteria::Bind(*statement.where, def.columns, def.name);
        if (!bound.ok()) {
            if (bound.status().number() == ErrorNumber::kUnknownField)
                throw Error(Status::Error(ErrorNumber::kTooFewParameters, bound.status().description()));
            throw Error(bound.status());
        }
        where = std::move(bound).value();
    }

    // The rows taken, and their sort keys side by side: one store for the whole result rather than
    // one per row.
    const size_t width = order.size();
    std::vector<uint32_t> taken;  // positions in the snapshot's rows, or in `ids`
    query::SortKeys keys(width);
    std::vector<RowId> ids;
    auto take = [&](uint32_t position, const auto& value_of) {
        taken.push_back(position);
        for (const auto& [column, descending] : order) keys.Add(value_of(column));
    };
    auto in_row = [](const Row& row) {
        return [&row](size_t column) -> const Value& {
            static const Value kNull;
            return column < row.size() ? row[column] : kNull;
        };
    };
    // A result read from the file keeps, from the scan, the values of the selected columns that are
    // decoded for the sort or the filter anyway and of those that are numbers (cheap to decode and
    // to keep); the others, texts mostly, are read from the file when a row's are asked for.
    std::vector<size_t> kept_column(selected.size(), SIZE_MAX);
    std::vector<size_t> kept_positions;  // table positions of the kept columns, in kept order
    std::unique_ptr<KeptValues> kept;
    if (streamed) {
        // Only the columns the query compares, sorts by or keeps are decoded here, into their places.
        std::vector<size_t> needed;
        for (const auto& [column, descending] : order) needed.push_back(column);
        if (where) needed.insert(needed.end(), where->columns().begin(), where->columns().end());
        for (size_t k = 0; k < selected.size(); ++k) {
            const size_t column = selected[k];
            const bool decoded = std::find(needed.begin(), needed.end(), column) != needed.end();
            if (!decoded && !query::IsNumberColumn(def.columns[column].type)) continue;
            auto known = std::find(kept_positions.begin(), kept_positions.end(), column);
            kept_column[k] = static_cast<size_t>(known - kept_positions.begin());
            if (known == kept_positions.end()) kept_positions.push_back(column);
        }
        needed.insert(needed.end(), kept_positions.begin(), kept_positions.end());
        std::sort(needed.begin(), needed.end());
        needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
        kept = std::make_unique<KeptValues>(kept_positions.size());
        // Where each decoded column is in the part the scan hands over.
        std::vector<size_t> part_index(def.columns.size(), SIZE_MAX);
        for (size_t k = 0; k < needed.size(); ++k) part_index[needed[k]] = k;
        // The stored row count is a hint, and no more is trusted of it than a million rows.
        const size_t expected = std::min<size_t>(current.row_count, size_t{1} << 20);
        taken.reserve(expected);
        ids.reserve(expected);
        keys.Reserve(expected);
        kept->Reserve(expected);
        ThrowIfError(db->File().ScanRows(def, needed, [&](RowId id, const Row& part) {
            auto value_of = [&](size_t column) -> const Value& { return part[part_index[column]]; };
            if (where && !where->Matches(value_of)) return true;
            take(static_cast<uint32_t>(ids.size()), value_of);
            for (size_t column : kept_positions) kept->Add(value_of(column));
            ids.push_back(id);
            return true;
        }));
    } else if (where) {
        for (uint32_t position : source->Matching(*where)) take(position, in_row(source->rows[position]));
    } else {
        for (uint32_t position = 0; position < source->rows.size(); ++position)
            take(position, in_row(source->rows[position]));
    }
    // Rows equal on every ORDER BY column keep their table order.
    std::vector<uint32_t> sorted;
    if (width != 0) {
        std::vector<bool> descending;
        for (const auto& [column, down] : order) descending.push_back(down);
        sorted = keys.Order(descending);
    } else {
        sorted.resize(taken.size());
        std::iota(sorted.begin(), sorted.end(), uint32_t{0});
    }
    keys = query::SortKeys(0);

    auto rs = NewSet(db, def.name);
    rs->read_only = true;
    std::vector<schema::ColumnDef> columns;
    for (size_t i : selected) columns.push_back(def.columns[i]);
    rs->SetColumns(std::move(columns), rs);
    if (streamed) {
        std::vector<RowId> result_ids;
        result_ids.reserve(sorted.size());
        for (uint32_t k : sorted) result_ids.push_back(ids[taken[k]]);
        // `taken` counts the rows kept, so a kept row's place is its place in `taken`.
        rs->rows.SetStreamedResult(std::move(result_ids), std::move(kept), std::move(sorted),
                                   std::move(kept_column), std::move(selected));
    } else {
        std::vector<uint32_t> result_rows;
        result_rows.reserve(sorted.size());
        for (uint32_t k : sorted) result_rows.push_back(taken[k]);
        rs->rows.SetSnapshotResult(std::move(source), std::move(result_rows), std::move(selected));
    }
    return Recordset(rs);
}

}  // namespace jet::dao
