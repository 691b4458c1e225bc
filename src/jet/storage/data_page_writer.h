// jet/storage/data_page_writer.h
// Row slots on a data page (table rows, long-value rows, usage-map records) for the write side:
// finding a row's extent, adding a row at the end of the slot directory, replacing a row's bytes in
// place. Slot numbers never change once given out, because indexes and descriptors point at
// (page, slot). Layout: jet/storage/page_format.h. Free space is the gap between the slot directory
// and the lowest row; the free-space field always says exactly that.
#pragma once

#include <cstdint>
#include <span>

#include "jet/result.h"
#include "jet/storage/write_batch.h"

namespace jet::storage {

struct RowExtent {
    uint16_t offset = 0;  // start of the row in the page
    uint16_t length = 0;
    uint16_t flags = 0;  // kSlotDeleted / kSlotRelocated bits of the slot
};

// An empty data page owned by `owner` (a TDEF page, kLongValueOwner, 0 for usage-map holders).
void InitDataPage(PageBytes& page, uint32_t owner);
// The extent of row `slot`; a slot or offset that does not fit the page is a damaged file (3343).
Result<RowExtent> FindRow(const PageBytes& page, uint32_t page_number, uint16_t slot);
// Bytes a new row of `length` can take on the page now (0 when the slot directory is full).
bool RowFits(const PageBytes& page, size_t length);
// Appends a row as the next slot, with extra slot flags (kSlotDeleted for relocation targets).
// REQUIRES: RowFits(page, bytes.size()).
uint16_t AddRow(PageBytes& page, std::span<const uint8_t> bytes, uint16_t slot_flags = 0);
// Sets or clears flag bits of a slot. REQUIRES: slot < row count.
void SetSlotFlags(PageBytes& page, uint16_t slot, uint16_t flags);
// Repacks the rows in slot order from the page end, so space given up by rows becomes free again:
// rows moved away (kSlotRelocated without kSlotDeleted) keep only their 4-byte pointer, and with
// `drop_deleted` deleted rows keep no bytes (only for pages where a deleted slot is never a
// relocated row's new place, i.e. long-value pages). Slot numbers stay as they are.
void CompactPage(PageBytes& page, bool drop_deleted);
// Gives row `slot` the new bytes `row` (of any length): a row that grows by no more than the page's
// free space moves the rows below it down; otherwise the page is repacked as CompactPage does.
// False, with the page unchanged, when the bytes do not fit even then.
bool ResizeRow(PageBytes& page, uint16_t slot, std::span<const uint8_t> row);
// The bytes CompactPage would free.
size_t ReclaimableSpace(const PageBytes& page, bool drop_deleted);
// Whether any slot of the page is not deleted (a row, or a pointer to a row moved away).
bool HasLiveRows(const PageBytes& page);
// The contiguous free bytes between the slot directory and the lowest row.
uint16_t FreeSpace(const PageBytes& page);

}  // namespace jet::storage
