/*
 * Keeps a table's indexes in step with its rows, in two stages. The Prepare functions work out for
 * each index which key to remove and which to insert, check Nulls and uniqueness against the
 * trees, and return a plan; ApplyChanges then carries that plan out. Plans and trees name an index
 * by its position in the table's real_indexes, so a plan fits only the definition it was made for,
 * with that list unchanged. The free functions at the end run the same stages on a TableIndexes
 * built for one call.
 */
#include "jet/index/table_indexes.h"

#include <algorithm>
#include <cassert>

#include "jet/index/index_tree.h"

namespace jet::index {
namespace {

// Whether a logical index of the table makes this index-data block a primary key.
bool BacksPrimaryKey(const schema::TableDefinition& table, const schema::RealIndexDef& index) {
    // Logical indexes name their data block by its number, not by its position in real_indexes.
    // Several may name the same block, so the search goes on past those that are not primary keys.
    for (const schema::LogicalIndexDef& logical : table.logical_indexes) {
        if (logical.real_index == index.number && logical.primary_key()) return true;
    }
    return false;
}

bool Unique(const schema::TableDefinition& table, const schema::RealIndexDef& index) {
    return index.unique() || BacksPrimaryKey(table, index);
}

// The entry a row calls for in one index: nullopt when the index leaves the row out.
Result<std::optional<Key>> EntryFor(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                                    const std::vector<Value>& values) {
    // Only a row with every key column Null is left out. In a two-column index, (Null, 5) still
    // gets a key, with a Null flag byte for the first column, unless the next check forbids Nulls.
    if (index.ignore_nulls() && AllKeyColumnsNull(table, index, values)) return std::optional<Key>();
    if ((index.required() || BacksPrimaryKey(table, index)) && AnyKeyColumnNull(table, index, values)) {
        return Status::WithDescription(kNullInIndex, "Index or primary key cannot contain a Null value.",
                                       "table " + table.name);
    }
    JET_ASSIGN_OR_RETURN(Key key, EncodeKey(table, index, values));
    return std::optional<Key>(std::move(key));
}

// 3022 when `key` is in the unique index for a row other than `self`.
Status CheckUnique(IndexTree& tree, const schema::TableDefinition& table, const schema::RealIndexDef& index,
                   const std::vector<Value>& values, const Key& key, const schema::RowPointer* self) {
    // Rows whose key columns are all Null never clash with each other. A partly Null key is
    // checked like any other, so a second (Null, 5) counts as a duplicate.
    if (!Unique(table, index) || AllKeyColumnsNull(table, index, values)) return Status::OK();
    JET_ASSIGN_OR_RETURN(bool taken, tree.Contains(key, self));
    if (taken) return Status::Error(ErrorNumber::kDuplicateKey, "table " + table.name);
    return Status::OK();
}

bool SameKeyColumns(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                    const std::vector<Value>& a, const std::vector<Value>& b) {
    // Compares the values themselves, not their keys, so nothing has to be encodable here. A
    // missing column or a short value list gives false, which sends PrepareUpdate on to EntryFor,
    // where it becomes an error.
    for (const schema::IndexColumn& ic : index.columns) {
        int pos = ColumnPosition(table, ic.column_id);
        if (pos < 0) return false;
        size_t i = static_cast<size_t>(pos);
        if (i >= a.size() || i >= b.size() || !(a[i] == b[i])) return false;
    }
    return true;
}

}  // namespace

// Decides from the column definitions alone, so a true result does not promise that every row will
// encode: a text may still hold a character without a code.
bool CanMaintain(const schema::TableDefinition& table, const schema::RealIndexDef& index) {
    for (const schema::IndexColumn& ic : index.columns) {
        int pos = ColumnPosition(table, ic.column_id);
        if (pos < 0) return false;
        const schema::ColumnDef& column = table.columns[static_cast<size_t>(pos)];
        if (column.type == ColumnType::kOle) return false;
        // Sort order 0 passes because AppendText takes it as the General order.
        if ((column.type == ColumnType::kText || column.type == ColumnType::kMemo) &&
            !((column.sort_order == 0x0409 || column.sort_order == 0) && column.sort_version == 0)) {
            return false;
        }
    }
    // Without columns, every row would encode to the same empty key.
    return !index.columns.empty();
}

TableIndexes::TableIndexes(IndexPageStore& store, const schema::TableDefinition& table) : table_(table) {
    // The trees are made in the order of real_indexes, so trees_[i] serves real_indexes[i]; the
    // other methods rely on this.
    for (const schema::RealIndexDef& index : table.real_indexes) {
        trees_.push_back(std::make_unique<IndexTree>(store, index, table.tdef_page));
    }
}

// Defined here because destroying the owned trees needs the complete IndexTree type, which
// index_tree.h supplies.
TableIndexes::~TableIndexes() = default;

void TableIndexes::UseStore(IndexPageStore& store) {
    for (auto& tree : trees_) tree->UseStore(store);
}

void TableIndexes::DropCache() {
    for (auto& tree : trees_) tree->DropCache();
}

// An error in any index drops the whole plan, so the caller never gets one that covers only some
// of the indexes.
Result<IndexPlan> TableIndexes::PrepareInsert(const std::vector<Value>& values) {
    IndexPlan plan;
    plan.changes.reserve(table_.real_indexes.size());
    for (size_t i = 0; i < table_.real_indexes.size(); ++i) {
        const schema::RealIndexDef& index = table_.real_indexes[i];
        JET_ASSIGN_OR_RETURN(std::optional<Key> key, EntryFor(table_, index, values));
        if (!key) continue;
        JET_RETURN_IF_ERROR(CheckUnique(*trees_[i], table_, index, values, *key, nullptr));
        IndexChange change;
        // This is the position in real_indexes, not index.number: ApplyChanges uses it as a
        // subscript.
        change.real_index = i;
        change.insert = std::move(key);
        plan.changes.push_back(std::move(change));
    }
    return plan;
}

Result<IndexPlan> TableIndexes::PrepareUpdate(schema::RowPointer id, const std::vector<Value>& old_values,
                                              const std::vector<Value>& new_values) {
    IndexPlan plan;
    for (size_t i = 0; i < table_.real_indexes.size(); ++i) {
        const schema::RealIndexDef& index = table_.real_indexes[i];
        // Untouched key columns leave the index alone, even where the stored text holds a character
        // the engine cannot place (the entry Jet wrote stays right).
        if (SameKeyColumns(table_, index, old_values, new_values)) continue;
        // Otherwise the old entry must be found to be taken out: a stored value that does not
        // encode is an error before anything is written.
        JET_ASSIGN_OR_RETURN(std::optional<Key> old_key, EntryFor(table_, index, old_values));
        JET_ASSIGN_OR_RETURN(std::optional<Key> new_key, EntryFor(table_, index, new_values));
        // Different values can give the same key: "abc" and "abc  " do, as trailing spaces are
        // dropped from text keys. The stored entry is then already right. Two nullopts also
        // compare equal, for a row left out both before and after.
        if (old_key == new_key) continue;
        if (new_key) JET_RETURN_IF_ERROR(CheckUnique(*trees_[i], table_, index, new_values, *new_key, &id));
        // Either side may be nullopt. In a one-column index that ignores Nulls, changing Null to 5
        // only inserts, and changing 5 to Null only removes.
        IndexChange change;
        change.real_index = i;
        change.remove = std::move(old_key);
        change.insert = std::move(new_key);
        plan.changes.push_back(std::move(change));
    }
    return plan;
}

Result<bool> TableIndexes::ApplyChanges(schema::TableDefinition& table, const IndexPlan& plan,
                                        schema::RowPointer id) {
    // `table` must be the very object the trees were built from; it is passed again because table_
    // is const and the entry counts below have to be raised.
    assert(&table == &table_);
    // Raised before any tree is touched, so a call that fails partway is counted too.
    ++changes_;
    bool counts_changed = false;
    for (const IndexChange& change : plan.changes) {
        IndexTree& tree = *trees_[change.real_index];
        if (change.remove) JET_RETURN_IF_ERROR(tree.Remove(*change.remove, id));
        if (change.insert) {
            // Uniqueness was decided in Prepare*; nothing was written since.
            JET_ASSIGN_OR_RETURN(bool is_new, tree.Insert(*change.insert, id, /*unique_check=*/false));
            // Jet counts distinct keys as rows are added; it never lowers the count.
            if (is_new && !change.remove) {
                // With a count of 4, a plain insert of a new key makes it 5. A change that also
                // removed an old key leaves it at 4, even if the inserted key is new.
                ++table.real_indexes[change.real_index].unique_entry_count;
                counts_changed = true;
            }
        }
    }
    // Tells the caller whether a count in `table` was raised by this call.
    return counts_changed;
}

Status TableIndexes::WriteDeferred() {
    // Stops at the first failure; the trees after it are not asked to write.
    for (auto& tree : trees_) JET_RETURN_IF_ERROR(tree->WriteDeferred());
    return Status::OK();
}

bool TableIndexes::has_deferred() const {
    return std::any_of(trees_.begin(), trees_.end(), [](const auto& tree) { return tree->has_deferred(); });
}

Result<IndexPlan> PrepareInsert(IndexPageStore& store, const schema::TableDefinition& table,
                                const std::vector<Value>& values) {
    // The plan owns its keys, so it stays usable after this temporary TableIndexes is gone.
    return TableIndexes(store, table).PrepareInsert(values);
}

Result<IndexPlan> PrepareUpdate(IndexPageStore& store, const schema::TableDefinition& table,
                                schema::RowPointer id, const std::vector<Value>& old_values,
                                const std::vector<Value>& new_values) {
    return TableIndexes(store, table).PrepareUpdate(id, old_values, new_values);
}

Result<bool> ApplyChanges(IndexPageStore& store, schema::TableDefinition& table, const IndexPlan& plan,
                          schema::RowPointer id) {
    // The plan may come from another TableIndexes, since its positions refer to the table's
    // real_indexes and not to particular tree objects.
    return TableIndexes(store, table).ApplyChanges(table, plan, id);
}

}  // namespace jet::index
