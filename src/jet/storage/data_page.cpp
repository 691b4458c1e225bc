/*
 * Finds a row's bytes through the slot directory. ReadSlot relies on SlotCount to check the page
 * type and directory size before it loads a slot. The returned span points into the page buffer,
 * so it must not outlive it.
 */
#include "jet/storage/data_page.h"

#include <string>

#include "jet/storage/byte_order.h"

namespace jet::storage {

Result<uint16_t> SlotCount(const Page& page) {
    if (page.type() != kPageTypeData) return Status::Corrupt(page.number, "not a data page");
    uint16_t count = LoadU16(page.data() + data_page::kRowCount);
    if (data_page::kSlots + 2u * count > kPageSize) {
        return Status::Corrupt(page.number,
                               "slot directory of " + std::to_string(count) + " rows overruns the page");
    }
    return count;
}

Result<SlotView> ReadSlot(const Page& page, uint16_t row) {
    JET_ASSIGN_OR_RETURN(uint16_t count, SlotCount(page));
    if (row >= count) {
        return Status::Corrupt(page.number, "row " + std::to_string(row) + " not on the page (" +
                                                std::to_string(count) + " rows)");
    }
    const uint8_t* p = page.data();
    SlotView slot;
    slot.raw = LoadU16(p + data_page::kSlots + 2u * row);
    size_t start = slot.raw & data_page::kSlotOffsetMask;
    // Rows are packed downward from the page end, so a row ends where the previous slot's row
    // starts: offsets 1900 and 1800 in slots 0 and 1 give row 1 100 bytes. The mask drops the
    // neighbour's flag bits.
    size_t end =
        row == 0 ? kPageSize : (LoadU16(p + data_page::kSlots + 2u * (row - 1)) & data_page::kSlotOffsetMask);
    size_t directory_end = data_page::kSlots + 2u * count;
    // Must precede the bounds check, which would reject offset 0 as lying inside the directory.
    if (start == 0 && end == 0) return slot;  // an empty tombstone
    if (start < directory_end || start > end || end > kPageSize) {
        // Deleted slots of Access files may hold stale offsets; only live rows must be sound.
        if (slot.deleted() && !slot.relocated()) return slot;
        return Status::Corrupt(page.number, "row " + std::to_string(row) + " has bad bounds " +
                                                std::to_string(start) + ".." + std::to_string(end));
    }
    slot.bytes = std::span<const uint8_t>(p + start, end - start);
    return slot;
}

uint32_t DataPageOwner(const Page& page) { return LoadU32(page.data() + data_page::kOwner); }

}  // namespace jet::storage
