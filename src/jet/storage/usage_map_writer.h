// jet/storage/usage_map_writer.h
// Changes the usage maps of tables, indexes and long-value columns (layout:
// jet/storage/usage_map_format.h). Adding a page outside an inline map's window first moves the
// window when every page of the map still fits it, and otherwise turns the record into a reference
// map of the same size with bitmap pages of its own, so a map never loses a page and a record never
// grows on its holder page.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jet/result.h"
#include "jet/storage/page_allocator.h"
#include "jet/storage/row_pointer.h"

namespace jet::storage {

// An inline map record of 5 + bitmap_bytes bytes listing `pages`.
// REQUIRES: every page in [start, start + 8 * bitmap_bytes).
std::vector<uint8_t> EncodeInlineMap(uint32_t start, const std::vector<uint32_t>& pages, size_t bitmap_bytes);

class UsageMapWriter {
 public:
    explicit UsageMapWriter(PageAllocator& allocator) : allocator_(allocator) {}

    // Puts `page` in the map (no change when it is already there).
    Status Add(RowPointer map, uint32_t page);
    // Takes `page` out of the map (no change when it is not there).
    Status Remove(RowPointer map, uint32_t page);
    // Every page of the map, ascending.
    Result<std::vector<uint32_t>> Pages(RowPointer map);
    // The highest page of the map, if any.
    Result<std::optional<uint32_t>> LastPage(RowPointer map);

 private:
    Status SetBit(RowPointer map, uint32_t page, bool value);
    Status ToReference(RowPointer map, uint32_t extra_page);
    PageAllocator& allocator_;
};

}  // namespace jet::storage
