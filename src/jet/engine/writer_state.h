// jet/engine/writer_state.h
// What the write side of an open DatabaseFile keeps between write operations: the index trees of
// every table written to, with the index pages they decoded, so a row insert reads and decodes only
// the pages it changes, the tables whose counters a transaction has not written yet, and the pages
// the file can use again before it grows. A failed operation
// drops what it may have spoiled.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "jet/index/table_indexes.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/free_pages.h"

namespace jet::engine {

struct WriterState {
    // The index trees of `table`, made on first use. REQUIRES: `table` lives as long as the state
    // (the engine's own definitions do) and `store` serves the first calls.
    index::TableIndexes& IndexesOf(const schema::TableDefinition& table, index::IndexPageStore& store) {
        auto it = indexes.find(table.tdef_page);
        if (it == indexes.end()) {
            it = indexes.emplace(table.tdef_page, std::make_unique<index::TableIndexes>(store, table)).first;
        }
        return *it->second;
    }
    // Forgets the trees of one table (its definition changed) or, with no table, of all.
    void Forget(uint32_t tdef_page) { indexes.erase(tdef_page); }
    void ForgetAll() {
        indexes.clear();
        free_pages.Forget();
        counters_owed.clear();
    }
    // The sum of every table's TableIndexes::changes().
    uint64_t Changes() const {
        uint64_t sum = 0;
        for (const auto& [page, table] : indexes) sum += table->changes();
        return sum;
    }

    std::unordered_map<uint32_t, std::unique_ptr<index::TableIndexes>> indexes;
    storage::FreePages free_pages;
    // Tables (first TDEF page) whose counters a transaction keeps in their definitions, not yet
    // written to its pages (TableWriter::DeferCounters).
    std::set<uint32_t> counters_owed;
    // The bytes of the row a write operation encodes, kept so that each row reuses the buffer.
    std::vector<uint8_t> row_buffer;
    // The values of that row (TableWriter::UseValueBuffer), kept for the same reason.
    std::vector<Value> value_buffer;
};

}  // namespace jet::engine
