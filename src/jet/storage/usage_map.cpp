#include "jet/storage/usage_map.h"

#include <algorithm>
#include <string>

#include "jet/storage/byte_order.h"
#include "jet/storage/data_page.h"
#include "jet/storage/usage_map_format.h"

namespace jet::storage {
namespace {

void AddBits(const uint8_t* bitmap, size_t bytes, uint64_t first_page, uint32_t page_count, UsageMap* map) {
    for (size_t i = 0; i < bytes; ++i) {
        uint8_t b = bitmap[i];
        if (b == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if ((b & (1u << bit)) == 0) continue;
            uint64_t page = first_page + i * 8 + static_cast<uint64_t>(bit);
            if (page < page_count) {
                map->pages.push_back(static_cast<uint32_t>(page));
            } else {
                ++map->pages_past_end;
            }
        }
    }
}

// How many of the pages first .. first + count - 1 lie past the end of a file of `page_count` pages.
uint64_t PastEnd(uint64_t first, uint64_t count, uint32_t page_count) {
    uint64_t end = first + count;
    if (end <= page_count) return 0;
    return end - std::max<uint64_t>(first, page_count);
}

}  // namespace

Result<UsageMap> ReadUsageMap(const PageFile& file, uint32_t page, uint16_t row) {
    JET_ASSIGN_OR_RETURN(PageRef holder, file.ReadPage(page));
    JET_ASSIGN_OR_RETURN(SlotView slot, ReadSlot(*holder, row));
    if (slot.bytes.empty())
        return Status::Corrupt(page, "usage map row " + std::to_string(row) + " is empty");
    UsageMap map;
    map.type = slot.bytes[0];
    const uint8_t* p = slot.bytes.data();
    size_t length = slot.bytes.size();
    if (map.type == usage_map::kInline) {
        if (length < usage_map::kInlineBitmap) {
            return Status::Corrupt(page, "inline usage map row " + std::to_string(row) + " too short");
        }
        uint32_t start = LoadU32(p + usage_map::kInlineStart);
        AddBits(p + usage_map::kInlineBitmap, length - usage_map::kInlineBitmap, start, file.page_count(),
                &map);
        map.covered_past_end =
            PastEnd(start, static_cast<uint64_t>(length - usage_map::kInlineBitmap) * 8, file.page_count());
        return map;
    }
    if (map.type != usage_map::kReference) {
        return Status::Corrupt(
            page, "usage map row " + std::to_string(row) + " has unknown type " + std::to_string(map.type));
    }
    size_t references = (length - usage_map::kReferencePages) / 4;
    for (size_t j = 0; j < references; ++j) {
        uint32_t bitmap_page = usage_map::BitmapPage(LoadU32(p + usage_map::kReferencePages + 4 * j));
        if (bitmap_page == 0) continue;
        JET_ASSIGN_OR_RETURN(PageRef bitmap, file.ReadPage(bitmap_page));
        if (bitmap->type() != kPageTypeUsageBitmap) {
            return Status::Corrupt(bitmap_page,
                                   "usage map bitmap page has type " + std::to_string(bitmap->type()));
        }
        AddBits(bitmap->data() + usage_map::kBitmapPageData, kPageSize - usage_map::kBitmapPageData,
                static_cast<uint64_t>(j) * usage_map::kPagesPerBitmapPage, file.page_count(), &map);
        map.covered_past_end += PastEnd(static_cast<uint64_t>(j) * usage_map::kPagesPerBitmapPage,
                                        usage_map::kPagesPerBitmapPage, file.page_count());
    }
    return map;
}

}  // namespace jet::storage
