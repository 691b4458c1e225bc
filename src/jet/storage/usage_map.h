// jet/storage/usage_map.h
// Reading usage maps (layout in usage_map_format.h): the set of pages a table, an index or a
// long-value column owns, or the global free-page map. Pages past the end of the file are left out
// of the result (Access marks them in free maps), and counted for the checker.
#pragma once

#include <cstdint>
#include <vector>

#include "jet/result.h"
#include "jet/storage/page_file.h"

namespace jet::storage {

struct UsageMap {
    uint8_t type = 0;             // usage_map::kInline or kReference
    std::vector<uint32_t> pages;  // ascending, each < page_count()
    uint32_t pages_past_end = 0;  // marked pages outside the file
    // Places for pages past the end in the map's window or bitmap pages: those it does not mark
    // (covered_past_end - pages_past_end) it holds in use.
    uint64_t covered_past_end = 0;
};

// Reads the map record in row `row` of page `page`; kUnrecognizedFormat when it is damaged.
Result<UsageMap> ReadUsageMap(const PageFile& file, uint32_t page, uint16_t row);

}  // namespace jet::storage
