// jet/storage/page_format.h
// Page framing shared by every page type of a Jet 4 file, and the data-page header with its slot
// directory (data pages also hold long values, usage-map records and the global maps on page 1).
//
// Every page, little-endian:
//   off  size  field
//   0x00   1   page type (kPageType*)
//   0x01   1   0x01 on live pages
//
// Data page (type 0x01):
//   off  size  field
//   0x00   1   0x01
//   0x01   1   0x01
//   0x02   2   free space in bytes (4082 on an empty page)
//   0x04   4   owner: TDEF page of the table; "LVAL" on long-value pages; 0 on usage-map holders
//   0x08   4   0, or the chain stamp on the first page of a multi-page long value
//   0x0C   2   row (slot) count n, at most 255
//   0x0E  2*n  slot directory: low 13 bits = row start; 0x8000 deleted; 0x4000 relocated
// A row ends where the previous slot's row starts (masked, deleted or not), or at the page end for
// slot 0; rows are packed from the page end downwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::storage {

inline constexpr size_t kPageSize = 4096;

inline constexpr uint8_t kPageTypeHeader = 0x00;
inline constexpr uint8_t kPageTypeData = 0x01;
inline constexpr uint8_t kPageTypeTableDefinition = 0x02;
inline constexpr uint8_t kPageTypeIndexNode = 0x03;
inline constexpr uint8_t kPageTypeIndexLeaf = 0x04;
inline constexpr uint8_t kPageTypeUsageBitmap = 0x05;
inline constexpr uint8_t kPageTypeReleasedTableDefinition = 0x08;
inline constexpr uint8_t kPageTypeReleasedData = 0x09;

namespace data_page {
inline constexpr size_t kFreeSpace = 0x02;
inline constexpr size_t kOwner = 0x04;
inline constexpr size_t kChainStamp = 0x08;
inline constexpr size_t kRowCount = 0x0C;
inline constexpr size_t kSlots = 0x0E;
inline constexpr size_t kHeaderSize = 0x0E;
inline constexpr uint16_t kInitialFreeSpace = kPageSize - kHeaderSize;  // 4082
inline constexpr uint16_t kMaxRows = 255;
inline constexpr uint16_t kSlotOffsetMask = 0x1FFF;
inline constexpr uint16_t kSlotDeleted = 0x8000;
inline constexpr uint16_t kSlotRelocated = 0x4000;
// The owner field of long-value pages, read as a little-endian u32 ("LVAL").
inline constexpr uint32_t kLongValueOwner = 0x4C41564C;
}  // namespace data_page

}  // namespace jet::storage
