#include "jet/storage/data_page_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "jet/storage/byte_order.h"
#include "jet/storage/page_format.h"

namespace jet::storage {

namespace {

uint16_t RowCount(const PageBytes& page) { return LoadU16(page.data() + data_page::kRowCount); }
uint16_t SlotWord(const PageBytes& page, uint16_t slot) {
    return LoadU16(page.data() + data_page::kSlots + 2 * slot);
}
// Start of the lowest row on the page (the page end when there is none).
size_t LowestRowStart(const PageBytes& page) {
    uint16_t n = RowCount(page);
    size_t lowest = kPageSize;
    for (uint16_t i = 0; i < n; ++i) {
        lowest = std::min<size_t>(lowest, SlotWord(page, i) & data_page::kSlotOffsetMask);
    }
    return lowest;
}

}  // namespace

void InitDataPage(PageBytes& page, uint32_t owner) {
    page.fill(0);
    page[0] = kPageTypeData;
    page[1] = 0x01;
    StoreU16(page.data() + data_page::kFreeSpace, data_page::kInitialFreeSpace);
    StoreU32(page.data() + data_page::kOwner, owner);
}

Result<RowExtent> FindRow(const PageBytes& page, uint32_t page_number, uint16_t slot) {
    uint16_t n = RowCount(page);
    if (page[0] != kPageTypeData) return Status::Corrupt(page_number, "not a data page");
    if (slot >= n || data_page::kSlots + 2u * n > kPageSize) {
        return Status::Corrupt(page_number, "row " + std::to_string(slot) + " is not on the page");
    }
    uint16_t word = SlotWord(page, slot);
    size_t start = word & data_page::kSlotOffsetMask;
    size_t end = slot == 0 ? kPageSize : (SlotWord(page, slot - 1) & data_page::kSlotOffsetMask);
    if (start < data_page::kSlots + 2u * n || end > kPageSize || start > end) {
        return Status::Corrupt(page_number, "row " + std::to_string(slot) + " has a bad offset");
    }
    return RowExtent{static_cast<uint16_t>(start), static_cast<uint16_t>(end - start),
                     static_cast<uint16_t>(word & ~data_page::kSlotOffsetMask)};
}

uint16_t FreeSpace(const PageBytes& page) {
    size_t directory_end = data_page::kSlots + 2u * RowCount(page);
    size_t lowest = LowestRowStart(page);
    return lowest > directory_end ? static_cast<uint16_t>(lowest - directory_end) : 0;
}

bool RowFits(const PageBytes& page, size_t length) {
    uint16_t n = RowCount(page);
    if (n >= data_page::kMaxRows) return false;
    // A new row ends where the last slot's row starts; that only works when that row is the lowest
    // (Access-compacted pages may hold rows out of slot order).
    if (n > 0 && (SlotWord(page, n - 1) & data_page::kSlotOffsetMask) != LowestRowStart(page)) return false;
    return length + 2 <= FreeSpace(page);
}

uint16_t AddRow(PageBytes& page, std::span<const uint8_t> bytes, uint16_t slot_flags) {
    assert(RowFits(page, bytes.size()));
    uint16_t n = RowCount(page);
    // Rows are packed downwards in slot order: each row ends where the previous slot's row starts.
    size_t end = n == 0 ? kPageSize : (SlotWord(page, n - 1) & data_page::kSlotOffsetMask);
    size_t start = end - bytes.size();
    std::memcpy(page.data() + start, bytes.data(), bytes.size());
    StoreU16(page.data() + data_page::kSlots + 2 * n, static_cast<uint16_t>(start | slot_flags));
    StoreU16(page.data() + data_page::kRowCount, static_cast<uint16_t>(n + 1));
    StoreU16(page.data() + data_page::kFreeSpace, FreeSpace(page));
    return n;
}

void SetSlotFlags(PageBytes& page, uint16_t slot, uint16_t flags) {
    assert(slot < RowCount(page));
    uint16_t word = SlotWord(page, slot);
    word = static_cast<uint16_t>((word & data_page::kSlotOffsetMask) | flags);
    StoreU16(page.data() + data_page::kSlots + 2 * slot, word);
}

namespace {

// The length a row keeps when its page is compacted.
size_t KeptLength(uint16_t flags, size_t length, bool drop_deleted) {
    if ((flags & data_page::kSlotDeleted) != 0) return drop_deleted ? 0 : length;
    if ((flags & data_page::kSlotRelocated) != 0) return std::min<size_t>(length, 4);
    return length;
}

}  // namespace

size_t ReclaimableSpace(const PageBytes& page, bool drop_deleted) {
    uint16_t n = RowCount(page);
    size_t freed = 0;
    size_t end = kPageSize;
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t word = SlotWord(page, i);
        size_t start = word & data_page::kSlotOffsetMask;
        if (start > end) return 0;  // rows out of slot order: leave the page alone
        freed += (end - start) - KeptLength(word & ~data_page::kSlotOffsetMask, end - start, drop_deleted);
        end = start;
    }
    return freed;
}

namespace {

// ResizeRow for a row that grows by no more than the page's free space, on a page whose rows lie
// in slot order: the rows below it move down by the growth, nothing else moves.
bool GrowInPlace(PageBytes& page, uint16_t slot, std::span<const uint8_t> row) {
    const uint16_t n = RowCount(page);
    const size_t directory_end = data_page::kSlots + 2u * n;
    size_t end = kPageSize, row_start = 0, row_end = 0;
    for (uint16_t i = 0; i < n; ++i) {
        const size_t start = SlotWord(page, i) & data_page::kSlotOffsetMask;
        if (start > end || start < directory_end) return false;
        if (i == slot) {
            row_start = start;
            row_end = end;
        }
        end = start;
    }
    const size_t lowest = end;
    if (row.size() < row_end - row_start) return false;
    const size_t growth = row.size() - (row_end - row_start);
    if (growth > lowest - directory_end) return false;
    std::memmove(page.data() + lowest - growth, page.data() + lowest, row_start - lowest);
    std::memcpy(page.data() + row_end - row.size(), row.data(), row.size());
    for (uint16_t i = slot; i < n; ++i) {
        const uint16_t word = SlotWord(page, i);
        StoreU16(page.data() + data_page::kSlots + 2 * i, static_cast<uint16_t>(word - growth));
    }
    StoreU16(page.data() + data_page::kFreeSpace, static_cast<uint16_t>(lowest - growth - directory_end));
    return true;
}

}  // namespace

bool ResizeRow(PageBytes& page, uint16_t slot, std::span<const uint8_t> row) {
    uint16_t n = RowCount(page);
    if (slot >= n) return false;
    if (GrowInPlace(page, slot, row)) return true;
    size_t total = 0, end = kPageSize;
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t word = SlotWord(page, i);
        size_t start = word & data_page::kSlotOffsetMask;
        if (start > end) return false;  // rows out of slot order
        total += i == slot ? row.size() : KeptLength(word & ~data_page::kSlotOffsetMask, end - start, false);
        end = start;
    }
    if (data_page::kSlots + 2u * n + total > kPageSize) return false;
    PageBytes copy = page;
    size_t old_end = kPageSize, new_end = kPageSize;
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t word = SlotWord(copy, i);
        uint16_t flags = static_cast<uint16_t>(word & ~data_page::kSlotOffsetMask);
        size_t start = word & data_page::kSlotOffsetMask;
        const uint8_t* source = i == slot ? row.data() : copy.data() + start;
        size_t keep = i == slot ? row.size() : KeptLength(flags, old_end - start, false);
        size_t new_start = new_end - keep;
        std::memmove(page.data() + new_start, source, keep);
        StoreU16(page.data() + data_page::kSlots + 2 * i, static_cast<uint16_t>(new_start | flags));
        old_end = start;
        new_end = new_start;
    }
    size_t directory_end = data_page::kSlots + 2u * n;
    std::memset(page.data() + directory_end, 0, new_end - directory_end);
    StoreU16(page.data() + data_page::kFreeSpace, FreeSpace(page));
    return true;
}

void CompactPage(PageBytes& page, bool drop_deleted) {
    if (ReclaimableSpace(page, drop_deleted) == 0) return;
    PageBytes copy = page;
    uint16_t n = RowCount(page);
    size_t old_end = kPageSize, new_end = kPageSize;
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t word = SlotWord(copy, i);
        uint16_t flags = static_cast<uint16_t>(word & ~data_page::kSlotOffsetMask);
        size_t start = word & data_page::kSlotOffsetMask;
        size_t keep = KeptLength(flags, old_end - start, drop_deleted);
        size_t new_start = new_end - keep;
        std::memmove(page.data() + new_start, copy.data() + start, keep);
        StoreU16(page.data() + data_page::kSlots + 2 * i, static_cast<uint16_t>(new_start | flags));
        old_end = start;
        new_end = new_start;
    }
    size_t directory_end = data_page::kSlots + 2u * n;
    std::memset(page.data() + directory_end, 0, new_end - directory_end);
    StoreU16(page.data() + data_page::kFreeSpace, FreeSpace(page));
}

bool HasLiveRows(const PageBytes& page) {
    const uint16_t count =
        std::min<uint16_t>(LoadU16(page.data() + data_page::kRowCount), data_page::kMaxRows);
    for (uint16_t slot = 0; slot < count; ++slot) {
        const size_t at = data_page::kSlots + 2u * slot;
        if (at + 2 > page.size()) break;
        if ((LoadU16(page.data() + at) & data_page::kSlotDeleted) == 0) return true;
    }
    return false;
}

}  // namespace jet::storage
