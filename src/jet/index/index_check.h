// jet/index/index_check.h
// The index part of the consistency check: for every index of a table, the tree is sound, and its
// entries are exactly the entries the table's rows call for (each row's key recomputed from its
// values, rows left out only where the index ignores Nulls), in order. One line per problem, in the
// form "table 'T' index 'I': ...", for the inspection tool.
//
// How the checker (engine/DatabaseFile::Check) calls this, once per table:
//   std::vector<std::pair<RowId, Row>> rows;  // from ScanRows
//   auto problems = index::CheckTableIndexes(store, table, rows);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "jet/index/index_page_store.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet::index {

using RowWithId = std::pair<schema::RowPointer, std::vector<Value>>;

// Problems of every real index of `table` against `rows` (all live rows of the table).
std::vector<std::string> CheckTableIndexes(IndexPageStore& store, const schema::TableDefinition& table,
                                           const std::vector<RowWithId>& rows);
// The same for one index.
std::vector<std::string> CheckIndex(IndexPageStore& store, const schema::TableDefinition& table,
                                    const schema::RealIndexDef& index, const std::vector<RowWithId>& rows);

// The names of the logical indexes over `index`, joined with "/" (or "#n" when it has none).
std::string IndexDisplayName(const schema::TableDefinition& table, const schema::RealIndexDef& index);

}  // namespace jet::index
