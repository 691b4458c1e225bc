// jet/storage/page_allocator.h
// Hands out pages for one write operation. A page comes from the session's free pages when there is
// one (free_pages.h: pages the global map marks free that nothing names, pages the engine gave back)
// and is appended at the end of the file otherwise; either way its bit in the global free-pages map
// on page 1 is cleared, so that no Jet engine hands the same page out again. Pages past the map's
// window are not in it and need no change. A page given back is marked free only after the operation
// that stopped naming it was committed (by the engine, with MarkFree in an operation of its own).
#pragma once

#include <cstdint>

#include "jet/result.h"
#include "jet/storage/free_pages.h"
#include "jet/storage/write_batch.h"

namespace jet::storage {

// The global maps live on page 1: row 0 the free-pages map (a set bit marks a free page), row 1 the
// pages released in a session (empty at rest).
inline constexpr uint32_t kGlobalMapPage = 1;
inline constexpr uint16_t kGlobalFreeMapRow = 0;
inline constexpr uint32_t kGlobalMapOwner = 1;  // the owner field of page 1

class PageAllocator {
 public:
    // REQUIRES: `batch` outlives the allocator; the file has page 1 (the global maps).
    explicit PageAllocator(WriteBatch& batch) : batch_(batch) {}

    // Pages given back and free pages found in the file are used before the file grows.
    // REQUIRES: `free_pages` outlives the allocator.
    void UseFreePages(FreePages* free_pages) { free_pages_ = free_pages; }
    // A new zero-filled page; *bytes points at its contents in the batch.
    Result<uint32_t> Allocate(PageBytes** bytes);
    // Gives a page this operation stops naming back to the file: reusable (with UseFreePages) once
    // the operation is committed. Without UseFreePages the page is simply left unused.
    void Release(uint32_t page_number);
    // Marks pages free in the global map (pages outside its window: no change).
    Status MarkFree(uint32_t page_number) { return SetFree(page_number, true); }
    // Marks `page_number` used in the global free map (for pages made without Allocate, e.g. by the
    // creator of a new file). A page outside the map's window is left alone.
    Status MarkUsed(uint32_t page_number);

    WriteBatch& batch() { return batch_; }
    const WriteBatch& batch() const { return batch_; }

 private:
    // Sets or clears the page's bit in the global free map (pages outside its window: no change).
    Status SetFree(uint32_t page_number, bool free);

    WriteBatch& batch_;
    FreePages* free_pages_ = nullptr;
};

}  // namespace jet::storage
