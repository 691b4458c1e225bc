// jet/index/index_check.h
// The index part of the consistency check: for every index of a table, the tree is sound, and its
// entries are exactly the entries the table's rows call for (each row's key recomputed from its
// values, rows left out only where the index ignores Nulls), in order. One line per problem, in the
// form "table 'T' index 'I': ...", for the inspection tool.
//
// How the checker (engine/DatabaseFile::Check) calls this, once per table:
//   std::vector<std::pair<RowId, Row>> rows;  // from ScanRows
//   auto problems = index::CheckTableIndexes(store, table, rows, read_index_usage_map);
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jet/index/index_page_store.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet::index {

using RowWithId = std::pair<schema::RowPointer, std::vector<Value>>;

// The pages an index's usage map lists, for checking that every page of its tree is there; a
// failed read is reported as a problem.
using OwnedPages = std::function<Result<std::set<uint32_t>>(const schema::RealIndexDef&)>;

// Problems of every real index of `table` against `rows` (all live rows of the table). With
// `owned_pages`, tree pages missing from the index's usage map are problems too.
std::vector<std::string> CheckTableIndexes(IndexPageStore& store, const schema::TableDefinition& table,
                                           const std::vector<RowWithId>& rows,
                                           const OwnedPages& owned_pages = nullptr);
// The same for one index.
std::vector<std::string> CheckIndex(IndexPageStore& store, const schema::TableDefinition& table,
                                    const schema::RealIndexDef& index, const std::vector<RowWithId>& rows,
                                    const std::set<uint32_t>* owned_pages = nullptr);

// The names of the logical indexes over `index`, joined with "/" (or "#n" when it has none).
std::string IndexDisplayName(const schema::TableDefinition& table, const schema::RealIndexDef& index);

}  // namespace jet::index
