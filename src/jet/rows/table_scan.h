// jet/rows/table_scan.h
// Finding a table's rows on its pages: the owned-pages usage map gives the pages (in page order),
// each data page owned by the table gives its slots (in slot order). Deleted slots are skipped, a
// relocated row is followed to its new place (at most a few hops, so a pointer cycle ends in an
// error) and reported with its original row id. Pages in the map that are not data pages of the
// table (free pages keep stale contents) are passed over.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/page_file.h"

namespace jet::rows {

// A row's stored bytes at its current place. `page` keeps the bytes alive.
struct RawRow {
    schema::RowPointer id;     // the row's identity (its original slot)
    uint32_t stored_page = 0;  // where the bytes are (differs from id.page when relocated)
    uint8_t stored_row = 0;
    std::span<const uint8_t> bytes;
    storage::PageRef page;
};

// Calls `visit` for every live row; `visit` returns false to stop. A damaged page or slot stops the
// scan with kUnrecognizedFormat.
Status ScanTableRows(const storage::PageFile& file, const schema::TableDefinition& table,
                     const std::function<bool(const RawRow&)>& visit);
// The number of live slots of the table's pages (what ScanTableRows would visit), read from the
// slot directories alone: relocated rows are counted at their own slot without following them.
Result<size_t> CountTableRows(const storage::PageFile& file, const schema::TableDefinition& table);
// The live row `id` of the table, following a relocation. kNoCurrentRecord when the slot is deleted
// or does not exist; kUnrecognizedFormat when the page is not the table's.
Result<RawRow> FetchRow(const storage::PageFile& file, const schema::TableDefinition& table,
                        schema::RowPointer id);

}  // namespace jet::rows
