/*
 * Turns a page's number and contents into one 64-bit sort key, with the class in the upper half
 * and the page number added or subtracted below it.
 */
#include "jet/storage/commit_order.h"

#include "jet/storage/byte_order.h"

namespace jet::storage {

namespace {

// The append test must come first: a new page gets class 0 whatever its type byte says.
int Class(uint32_t page_number, std::span<const uint8_t, kPageSize> bytes, uint32_t file_page_count) {
    if (page_number >= file_page_count) return 0;
    if (page_number == 1) return 1;
    switch (bytes[0]) {
        case kPageTypeData: {
            const uint32_t owner = LoadU32(bytes.data() + data_page::kOwner);
            if (owner == data_page::kLongValueOwner) return 2;
            return owner == 0 ? 5 : 3;  // owner 0: usage-map holder page
        }
        case kPageTypeIndexNode:
        case kPageTypeIndexLeaf:
            return 4;
        case kPageTypeUsageBitmap:
            return 5;
        case kPageTypeTableDefinition:
            return 6;
        default:
            return 3;
    }
}

}  // namespace

int64_t CommitOrder(uint32_t page_number, std::span<const uint8_t, kPageSize> bytes,
                    uint32_t file_page_count) {
    const int cls = Class(page_number, bytes, file_page_count);
    // Negating reverses the order: in class 3, page 12 gets 3 * 2^32 - 12 and sorts before page 10
    // at 3 * 2^32 - 10.
    const int64_t within = cls == 2 || cls == 3 ? -int64_t{page_number} : int64_t{page_number};
    return (int64_t{cls} << 32) + within;
}

// Page 7 gets 2^32 + 8, just above page 1's own key of 2^32 + 1.
int64_t EarlyCommitOrder(uint32_t page_number) { return (int64_t{1} << 32) + 1 + int64_t{page_number}; }

}  // namespace jet::storage
