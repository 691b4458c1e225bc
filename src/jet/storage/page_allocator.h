// jet/storage/page_allocator.h
// Hands out new pages for one write operation. A new page is appended at the end of the file (the
// policy Access-compatible writers use; free pages inside the file are left alone) and its bit in the
// global free-pages map on page 1 is cleared, so that no Jet engine hands the same page out again.
// Pages past the map's window are not in it and need no change.
#pragma once

#include <cstdint>

#include "jet/result.h"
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

    // A new zero-filled page; *bytes points at its contents in the batch.
    Result<uint32_t> Allocate(PageBytes** bytes);
    // Marks `page_number` used in the global free map (for pages made without Allocate, e.g. by the
    // creator of a new file). A page outside the map's window is left alone.
    Status MarkUsed(uint32_t page_number);

    WriteBatch& batch() { return batch_; }
    const WriteBatch& batch() const { return batch_; }

 private:
    WriteBatch& batch_;
};

}  // namespace jet::storage
