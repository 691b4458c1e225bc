// jet/engine/table_writer.h
// Adds and replaces rows of one table inside a write operation (a WriteBatch): checks every column
// rule and every index first, then writes the long values, the row, every index entry and the
// table's counters (row count, last AutoNumber, unique-entry counts) into the batch. Nothing is
// written when a check fails; the caller commits the batch, or drops it on any error.
//
// Row placement: a row goes to the last page of the table's free-space map when it fits there (after
// giving back the space of rows moved away), else to a new page that joins the owned and free maps.
// A replaced row keeps its row id: it is rewritten in place when it is not longer; when it grows, its
// page is repacked if that makes room, and otherwise the row moves to another page and its slot keeps
// a pointer to the new place (flag 0x4000; the new slot is flagged deleted so scans see it once).
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "jet/engine/batch_index_store.h"
#include "jet/engine/database_file.h"
#include "jet/index/table_indexes.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/page_allocator.h"
#include "jet/storage/page_file.h"
#include "jet/storage/usage_map_writer.h"

namespace jet::rows {
class RowWriter;
}

namespace jet::engine {

class TableWriter {
 public:
    // REQUIRES: all outlive the writer; `batch` belongs to `file`.
    TableWriter(storage::PageFile& file, storage::WriteBatch& batch);

    // Adds a row. AutoNumber columns given Null get the next number. On failure the caller restores
    // `table`'s counters and drops `indexes`' cache (their pages may hold the dropped change).
    // REQUIRES: `indexes` was made for `table`.
    Result<RowId> Insert(schema::TableDefinition& table, index::TableIndexes& indexes, const Row& values);
    // Replaces row `id`'s values; `old_values` are its current values. Failures as for Insert.
    Status Update(schema::TableDefinition& table, index::TableIndexes& indexes, RowId id,
                  const Row& old_values, const Row& values);
    // The index pages as this operation sees them (for TableIndexes made by the caller).
    index::IndexPageStore& index_store() { return index_store_; }

    // While the page file holds a transaction's writes: the table counters (row count, AutoNumber,
    // unique-entry counts) stay in the definitions and the tables are listed in `owed`, instead of
    // a TDEF page copied and written per row; whoever keeps `owed` writes them before the
    // transaction's pages are read as a whole (DatabaseFile::Impl::FlushDeferredIndexes).
    void DeferCounters(std::set<uint32_t>* owed) { owed_counters_ = owed; }

    // Rows are encoded into `buffer` (kept by the caller between operations, so that encoding a
    // row allocates nothing) instead of into a buffer of this writer's own.
    void UseRowBuffer(std::vector<uint8_t>* buffer) { row_ = buffer; }
    // The values written (the caller's, completed with AutoNumbers and defaults) are copied into
    // `buffer`, kept by the caller, so that their vector and strings are reused from row to row.
    void UseValueBuffer(Row* buffer) { values_ = buffer; }

    storage::PageAllocator& allocator() { return allocator_; }
    storage::UsageMapWriter& maps() { return maps_; }

 private:
    using LongBytes = std::vector<std::optional<std::vector<uint8_t>>>;
    // The stored bytes of every non-Null long-value column (column order); empty when the row has
    // none, so that the row's first encoding is its last.
    static Result<LongBytes> StoredLongValues(const schema::TableDefinition& table, const Row& values);
    // The field bytes of every non-Null long-value column, written now (or kept from `old_raw`).
    Result<LongBytes> LongFields(const schema::TableDefinition& table, const Row& values,
                                 const LongBytes& stored, const Row* old_values,
                                 std::span<const uint8_t> old_raw, uint32_t old_page, bool allow_inline);
    // Whether the row stays within the row size limit with its short long values kept inline; when
    // not even descriptors alone fit, the encoder's error (3163). `row` gets the encoding with
    // stand-ins of the long values: the row itself when `stored` is empty.
    Result<bool> InlineFits(const rows::RowWriter& encoder, const schema::TableDefinition& table,
                            const Row& values, const LongBytes& stored, std::vector<uint8_t>* row);
    // A data page of the table with room for `length` bytes, or a new one.
    Result<uint32_t> PageWithRoom(schema::TableDefinition& table, size_t length);
    Status AssignAutoNumbers(schema::TableDefinition& table, Row& values);
    // Writes the table's counters into the batch, or lists them as owed (DeferCounters).
    Status WriteCounters(const schema::TableDefinition& table);

    storage::PageFile& file_;
    storage::WriteBatch& batch_;
    storage::PageAllocator allocator_;
    storage::UsageMapWriter maps_;
    BatchIndexStore index_store_;
    std::set<uint32_t>* owed_counters_ = nullptr;
    std::vector<uint8_t> own_row_;
    std::vector<uint8_t>* row_ = &own_row_;
    Row own_values_;
    Row* values_ = &own_values_;
};

}  // namespace jet::engine
