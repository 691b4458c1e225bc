// jet/engine/table_layout.h
// Lays out a new table and writes its pages into a write operation: the table definition, the
// usage maps (owned pages, pages with free space, one per index, two per Memo/OLE column) as rows of
// a holder page, and an empty leaf as the root of every index. Column ids, variable indexes and
// fixed offsets are assigned here from the column order, so callers only give names, types, sizes,
// flags and properties.
#pragma once

#include <cstdint>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/page_allocator.h"

namespace jet::engine {

// Bytes a column of a fixed-size type takes in the row's fixed area; 0 for variable types.
uint16_t FixedColumnLength(ColumnType type);

// Checks a definition for a new table and fills in what the layout decides (column ids in column
// order, variable indexes, fixed offsets, fixed-length sizes, the fixed flag, logical and real index
// numbers, max and variable column counts). kInvalidOperation / kFieldExists for a definition the
// format cannot hold (no columns, more than 255, duplicate names, Text over 255 characters, index on
// an unknown column, more than 10 index columns).
Status PrepareNewTable(schema::TableDefinition& table);

// Fills in the layout of a column appended to an existing table: the next column id, the next
// variable index (from the table's high-water mark, so dropped columns' slots stay unused) or the
// end of the fixed area. kFieldExists for a name the table has; kInvalidOperation as above.
Status PrepareNewColumn(const schema::TableDefinition& table, schema::ColumnDef& column);

// Writes the table's pages: the TDEF at table.tdef_page when set (else a new page), map records on
// *holder_page when it has room (0: a new holder page, whose number is stored back), index roots on
// new pages. Fills in every page number and map pointer of `table`.
// REQUIRES: PrepareNewTable succeeded.
Status WriteNewTable(storage::PageAllocator& allocator, schema::TableDefinition& table,
                     uint32_t* holder_page);

}  // namespace jet::engine
