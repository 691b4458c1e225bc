// jet/storage/data_page.h
// Reading the slot directory of a data page (layout in page_format.h). Every offset is checked
// against the page: a slot that points outside it, or rows that overlap the directory, are damage.
#pragma once

#include <cstdint>
#include <span>

#include "jet/result.h"
#include "jet/storage/page_file.h"

namespace jet::storage {

struct SlotView {
    uint16_t raw = 0;                // the slot word as stored
    std::span<const uint8_t> bytes;  // the row's bytes on the page (empty for zero-length slots)
    bool deleted() const { return (raw & data_page::kSlotDeleted) != 0; }
    bool relocated() const { return (raw & data_page::kSlotRelocated) != 0; }
};

// Number of slots of a data page; kUnrecognizedFormat when the directory does not fit the page.
Result<uint16_t> SlotCount(const Page& page);
// The slot `row` of a data page. REQUIRES: page type is data (checked: kUnrecognizedFormat otherwise).
Result<SlotView> ReadSlot(const Page& page, uint16_t row);
// The owner field of a data page.
uint32_t DataPageOwner(const Page& page);

}  // namespace jet::storage
