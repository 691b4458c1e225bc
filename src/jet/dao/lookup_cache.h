// jet/dao/lookup_cache.h
// What a record set's FindFirst keeps from search to search: the bindings of its criteria texts, and
// one lookup of row positions per set of compared columns. A lookup is built over the whole set on its
// first search and kept in step with the rows the set itself adds and edits (Added, Edited); the
// positions under one key may, rarely, mix keys whose hashes collide, so a search compares the keys of
// the rows it takes from it. Internal to dao.
//
// The bindings are made for the set's columns: they go when the columns do (ForgetCriteria). The
// lookups hold positions in the set's rows: they go when the rows are put back (Clear).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/dao/lookup_positions.h"
#include "jet/dao/row_source.h"
#include "jet/dao/variant.h"
#include "jet/engine/database_file.h"
#include "jet/query/criteria.h"
#include "jet/query/criteria_cache.h"
#include "jet/schema/table_definition.h"

namespace jet::dao {

class LookupCache {
 public:
    // A criteria text bound to the set's columns: the columns it compares, their types and the key
    // a row must have. The pointers stay valid until the next Bind.
    struct Binding {
        const std::vector<size_t>* columns = nullptr;
        const std::vector<ColumnType>* types = nullptr;
        const std::string* key = nullptr;
        bool satisfiable = true;  // false when no row can meet the text ("ID = 1 AND ID = 2")
    };

    // Binds `criteria` to the set's `columns` (of `table`, with their folded names `by_name`). Texts
    // that differ only in their literals share one binding (criteria_cache.h); a text the cache
    // declines is parsed and bound in full, which also gives its error (3075, 3070, 3464), and kept
    // for the next search with the same text.
    Binding Bind(const std::string& criteria, const std::vector<schema::ColumnDef>& columns,
                 const std::string& table, const std::unordered_map<std::string, size_t>& by_name);
    // The first position of `rows` whose row has the binding's key into `position`; false when there
    // is none. The lookup over the binding's columns is built on first use; only the key columns of
    // the rows looked at are made values. REQUIRES: binding.satisfiable.
    bool Find(const Binding& binding, const RowSource& rows, size_t& position);

    // The set added the row at `position` with `values` (one per column of the set).
    void Added(const std::vector<Variant>& values, uint32_t position);
    // The set saved the row at `position`: it was `stored` (in table order, the set's columns at
    // `table_positions`) and is `values` (one per column of the set) now.
    void Edited(const Row& stored, const std::vector<size_t>& table_positions,
                const std::vector<Variant>& values, uint32_t position);

    // Drops the lookups; they are built again when next used (the rows were put back).
    void Clear() { lookups_.clear(); }
    // Drops the bindings (the set's columns change).
    void ForgetCriteria() { criteria_.reset(); }
    // Gives the lookups' memory back (a closed set).
    void Release() { lookups_ = {}; }

 private:
    // Row positions by their composite key over some columns.
    struct Lookup {
        std::vector<size_t> columns;
        std::vector<ColumnType> types;
        LookupPositions rows;
    };
    // The key of the row at `at` for `lookup` into `key`; false when a key column is Null.
    bool KeyAt(const Lookup& lookup, const RowSource& rows, size_t at, std::string& key);
    // Builds a lookup's row positions over the whole set.
    void FillLookup(Lookup& lookup, const RowSource& rows);

    std::vector<Lookup> lookups_;
    std::optional<query::CriteriaCache> criteria_;  // FindFirst's bindings by shape, made on first use
    std::string last_criteria_;                     // the last text the cache declined, and its binding
    std::optional<query::BoundCriteria> last_bound_;
    std::string key_buffer_;  // a row's lookup key, reused by every search
    Row key_row_;             // the key columns of a row read for a lookup
};

}  // namespace jet::dao
