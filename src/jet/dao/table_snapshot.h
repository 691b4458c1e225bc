// jet/dao/table_snapshot.h
// The rows of recently queried tables, kept per open database so that a query run again and again
// (once per group, say) costs a lookup rather than a scan of the table. A snapshot is the table as
// the file holds it; every change the dao layer makes to a table (a saved row, a new column, a
// property) drops that table's snapshot first, so a query never sees an old state. Query results
// read their rows from the snapshot they came from and keep it alive. A table is not held for its
// first kStreamedQueries queries since it last changed (those read the table and keep row ids and a
// few columns only), so a table read once or twice, big or small, is not copied whole for it.
// Internal to dao.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/engine/database_file.h"
#include "jet/query/criteria.h"

namespace jet::dao {

struct TableSnapshot {
    schema::TableDefinition definition;  // as it was when the rows were read
    std::vector<Row> rows;               // in scan order

    // Positions of the rows that meet `where`, ascending (in scan order), from a lookup over the
    // criteria's columns built on first use.
    std::vector<uint32_t> Matching(const query::BoundCriteria& where);

 private:
    struct Lookup {
        std::vector<size_t> columns;
        std::vector<ColumnType> types;
        std::unordered_map<uint64_t, std::vector<uint32_t>> rows;  // by key hash
    };
    std::vector<Lookup> lookups_;
};

class TableSnapshots {
 public:
    static constexpr int kStreamedQueries = 2;

    // The snapshot of `table` (name as in the catalog), read now when there is none. Error 3078
    // when there is no such table.
    std::shared_ptr<TableSnapshot> Get(DatabaseFile& file, const std::string& table);
    // Forgets the table's snapshot; call before changing the table. Results still open keep theirs.
    void Invalidate(const std::string& table);
    // Whether a query of `table` reads the table without a snapshot; counts the query.
    bool StreamQuery(const std::string& table);

 private:
    static constexpr size_t kKept = 2;  // small snapshots kept, most recently used first
    std::list<std::pair<std::string, std::shared_ptr<TableSnapshot>>> recent_;
    std::unordered_map<std::string, int> streamed_;  // queries of big tables since their last change
    // The table (as named to Invalidate) last forgotten, while nothing has been read since: a set
    // saving row after row forgets the same table each time, and after the first there is nothing
    // to forget.
    std::string forgotten_;
    bool forgotten_only_ = false;
};

}  // namespace jet::dao
