// jet/index/table_indexes.h
// Keeps every index of a table in step with its rows. A row change is done in two steps so that a
// rejected row changes nothing: Prepare* computes every key and checks every rule (unique keys,
// Nulls in primary-key and required indexes, characters the sort order cannot place) without
// writing; Apply writes the index pages. Indexes whose key bytes do not change are left alone.
//
// How the writer (engine/DatabaseFile::InsertRow / UpdateRow) calls this:
//
//   JET_ASSIGN_OR_RETURN(auto plan, index::PrepareInsert(store, table, values));  // 3022, 3058 ...
//   ... choose the row's RowId, check the row's own rules, write the row ...
//   JET_ASSIGN_OR_RETURN(bool counts_changed, index::ApplyChanges(store, table, plan, row_id));
//   ... write the TDEF (row count, and when counts_changed the unique-entry counts:
//       TDEF offset 0x3F + 12 * real_index.number + 4 = table.real_indexes[i].unique_entry_count) ...
//
//   For UpdateRow: PrepareUpdate(store, table, row_id, old_values, new_values), then ApplyChanges.
//
// For many rows, keep one TableIndexes per table instead (same calls as members): it keeps the
// decoded index pages between rows, which makes bulk inserts several times faster (see
// bench/bench_jet_index.cpp). It must then be the only writer of that table's index pages while it
// lives; with one store per operation, call UseStore(store) first in each operation and DropCache()
// when an operation is abandoned after ApplyChanges:
//
//   indexes.UseStore(batch_store);
//   JET_ASSIGN_OR_RETURN(auto plan, indexes.PrepareInsert(values));
//   ... write the row ...
//   JET_ASSIGN_OR_RETURN(bool counts_changed, indexes.ApplyChanges(table, plan, row_id));
//   ... commit; on failure after ApplyChanges: indexes.DropCache() ...
//
// `store` is the engine's adapter (index_page_store.h); `table` is the definition whose
// unique_entry_count fields ApplyChanges raises. Several logical indexes over one index-data block
// share one tree; it is maintained once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "jet/index/index_page_store.h"
#include "jet/index/key_encoder.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet::index {

// What one row change does to one index (position in TableDefinition::real_indexes).
struct IndexChange {
    size_t real_index = 0;
    std::optional<Key> remove;  // old entry to take out (updates)
    std::optional<Key> insert;  // new entry to put in
};

struct IndexPlan {
    std::vector<IndexChange> changes;
};

// Number 3058, "Index or primary key cannot contain a Null value.", as the platform reports it.
inline constexpr ErrorNumber kNullInIndex = static_cast<ErrorNumber>(3058);

// Keys for a new row. kDuplicateKey (3022) for a key already in a unique index, kNullInIndex for
// a Null in a primary-key or required index, the encoder's errors for unencodable values.
Result<IndexPlan> PrepareInsert(IndexPageStore& store, const schema::TableDefinition& table,
                                const std::vector<Value>& values);
// Changes for replacing row `id`'s values; the row itself does not count as a duplicate.
Result<IndexPlan> PrepareUpdate(IndexPageStore& store, const schema::TableDefinition& table,
                                schema::RowPointer id, const std::vector<Value>& old_values,
                                const std::vector<Value>& new_values);
// Writes the planned entries for row `id` (the row's id after insertion). Returns true when a
// unique-entry count in `table` changed, so the TDEF must be written. Fails only on I/O errors or
// damaged index pages.
Result<bool> ApplyChanges(IndexPageStore& store, schema::TableDefinition& table, const IndexPlan& plan,
                          schema::RowPointer id);

class IndexTree;

// The trees of one table's indexes, kept between row changes.
class TableIndexes {
 public:
    TableIndexes(IndexPageStore& store, const schema::TableDefinition& table);
    ~TableIndexes();
    TableIndexes(const TableIndexes&) = delete;
    TableIndexes& operator=(const TableIndexes&) = delete;

    Result<IndexPlan> PrepareInsert(const std::vector<Value>& values);
    Result<IndexPlan> PrepareUpdate(schema::RowPointer id, const std::vector<Value>& old_values,
                                    const std::vector<Value>& new_values);
    // REQUIRES: `table` is the definition this object was made for (its counts are raised).
    Result<bool> ApplyChanges(schema::TableDefinition& table, const IndexPlan& plan, schema::RowPointer id);
    // The tree of real index `i` (position in TableDefinition::real_indexes).
    IndexTree& tree(size_t i) { return *trees_[i]; }
    // The next calls read and write through `store` (a writer with one store per operation calls
    // this at the start of each); the decoded pages kept stay valid.
    void UseStore(IndexPageStore& store);
    // Forgets the kept pages. REQUIRED when an operation that reached ApplyChanges is then dropped
    // instead of written, or when anything else changed this table's index pages.
    void DropCache();
    // Writes the pages every tree kept changed while its store held writes (IndexTree::WriteDeferred).
    Status WriteDeferred();
    bool has_deferred() const;
    // How many times ApplyChanges was called: a failed operation that moved it changed the trees.
    uint64_t changes() const { return changes_; }

 private:
    const schema::TableDefinition& table_;
    std::vector<std::unique_ptr<IndexTree>> trees_;
    uint64_t changes_ = 0;
};

// True when the engine can maintain this index (every column type and sort order has an exact key
// form). The writer may refuse to change a table with an index for which this is false.
bool CanMaintain(const schema::TableDefinition& table, const schema::RealIndexDef& index);

}  // namespace jet::index
