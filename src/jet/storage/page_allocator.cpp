#include "jet/storage/page_allocator.h"

#include "jet/storage/byte_order.h"
#include "jet/storage/data_page_writer.h"
#include "jet/storage/usage_map_format.h"

namespace jet::storage {

Result<uint32_t> PageAllocator::Allocate(PageBytes** bytes) {
    if (free_pages_ != nullptr) {
        // Pages 0 and 1 are the header and the global maps, never free.
        if (std::optional<uint32_t> reused = free_pages_->Take(batch_.page_count()); reused && *reused > 1) {
            JET_ASSIGN_OR_RETURN(PageBytes * page, batch_.Modify(*reused));
            page->fill(0);
            JET_RETURN_IF_ERROR(MarkUsed(*reused));
            *bytes = page;
            return *reused;
        }
    }
    uint32_t number = batch_.Append(bytes);
    JET_RETURN_IF_ERROR(MarkUsed(number));
    return number;
}

void PageAllocator::Release(uint32_t page_number) {
    if (free_pages_ != nullptr) free_pages_->GiveBack(page_number);
}

Status PageAllocator::MarkUsed(uint32_t page_number) { return SetFree(page_number, false); }

Status PageAllocator::SetFree(uint32_t page_number, bool free) {
    using namespace usage_map;
    JET_ASSIGN_OR_RETURN(const PageBytes* current, batch_.Read(kGlobalMapPage));
    JET_ASSIGN_OR_RETURN(RowExtent row, FindRow(*current, kGlobalMapPage, kGlobalFreeMapRow));
    if (row.length < 1) return Status::Corrupt(kGlobalMapPage, "empty global usage map");
    const uint8_t* record = current->data() + row.offset;
    if (record[0] == kInline) {
        if (row.length < kInlineBitmap) return Status::Corrupt(kGlobalMapPage, "short global usage map");
        uint32_t start = LoadU32(record + kInlineStart);
        if (page_number < start) return Status::OK();
        uint64_t bit = page_number - start;
        if (bit >= static_cast<uint64_t>(row.length - kInlineBitmap) * 8) return Status::OK();
        size_t byte = row.offset + kInlineBitmap + bit / 8;
        uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
        if ((((*current)[byte] & mask) != 0) == free) return Status::OK();
        JET_ASSIGN_OR_RETURN(PageBytes * page, batch_.Modify(kGlobalMapPage));
        (*page)[byte] = static_cast<uint8_t>(free ? (*page)[byte] | mask : (*page)[byte] & ~mask);
        return Status::OK();
    }
    if (record[0] == kReference) {
        size_t k = page_number / kPagesPerBitmapPage;
        if (kReferencePages + 4 * (k + 1) > row.length) return Status::OK();
        uint32_t bitmap_page = BitmapPage(LoadU32(record + kReferencePages + 4 * k));
        if (bitmap_page == 0) return Status::OK();
        JET_ASSIGN_OR_RETURN(const PageBytes* bitmap, batch_.Read(bitmap_page));
        if ((*bitmap)[0] != kPageTypeUsageBitmap)
            return Status::Corrupt(bitmap_page, "not a usage bitmap page");
        uint32_t bit = page_number % kPagesPerBitmapPage;
        size_t byte = kBitmapPageData + bit / 8;
        uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
        if ((((*bitmap)[byte] & mask) != 0) == free) return Status::OK();
        JET_ASSIGN_OR_RETURN(PageBytes * page, batch_.Modify(bitmap_page));
        (*page)[byte] = static_cast<uint8_t>(free ? (*page)[byte] | mask : (*page)[byte] & ~mask);
        return Status::OK();
    }
    return Status::Corrupt(kGlobalMapPage, "unknown global usage map type");
}

}  // namespace jet::storage
