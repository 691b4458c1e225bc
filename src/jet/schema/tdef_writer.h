// jet/schema/tdef_writer.h
// Writes table definitions (layout in tdef_format.h): the whole definition of a new table, a column
// appended to an existing definition (every byte the engine does not understand is kept), the
// counters that change with every row, and the split of a definition over its TDEF pages.
#pragma once

#include <cstdint>
#include <vector>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/page_allocator.h"

namespace jet::schema {

// The logical TDEF buffer of `table` (columns in the order given, which must be column-id order for
// a new table). Row pointers of usage maps and root pages must be set.
std::vector<uint8_t> EncodeTableDefinition(const TableDefinition& table);

// `raw` (a definition as read) with `column` appended after the last column: descriptor, name, and
// for Memo/OLE its long-value map record; counts and length updated. `column` must carry its id,
// variable index / fixed offset and (Memo/OLE) usage maps already. 3343 when `raw` does not parse.
Result<std::vector<uint8_t>> AppendColumnDefinition(const std::vector<uint8_t>& raw, const ColumnDef& column,
                                                    uint32_t first_page);

// `raw` (a definition as read) with the foreign-key fields of the logical index numbered
// `link.number` (index type, related table type, index and TDEF page, cascades) set from `link`;
// nothing else changes, so the buffer keeps its length. 3343 when `raw` does not parse or has no
// such logical index.
Result<std::vector<uint8_t>> SetLogicalIndexLink(const std::vector<uint8_t>& raw, const LogicalIndexDef& link,
                                                 uint32_t first_page);

// Writes `buffer` over the definition's pages (`pages`, first one first), allocating continuation
// pages when it needs more; `pages` is extended with them.
Status WriteTableDefinitionPages(storage::PageAllocator& allocator, std::vector<uint32_t>& pages,
                                 const std::vector<uint8_t>& buffer);

// Puts the row count, the last AutoNumber and every real index's unique-entry count of `table` into
// its first TDEF page (they are all inside the first page).
Status WriteTableCounters(storage::WriteBatch& batch, const TableDefinition& table);

}  // namespace jet::schema
