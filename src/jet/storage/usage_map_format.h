// jet/storage/usage_map_format.h
// Usage-map records. A record is one row on a data page (a "holder" page, owner 0, or page 1 for the
// global maps); it lists pages as a bitmap, bit i (LSB first) standing for one page.
//
// Inline record (type 0x00):
//   off  size  field
//   0x00   1   0x00
//   0x01   4   start page: bit i of the bitmap is page start + i
//   0x05   *   bitmap, to the end of the row (64 bytes in new table maps)
//
// Reference record (type 0x01):
//   off  size  field
//   0x00   1   0x01
//   0x01  4*k  page numbers of bitmap pages (0 = none); bitmap page j covers pages
//              j*32736 .. j*32736+32735. A number with its top bit set names no page either:
//              Access leaves 0xFFFFFF80 in the last slot of the global free-page map, where a
//              page of a 2 GB file never reaches, and every reader takes a negative number as
//              none.
//
// Bitmap page (type 0x05):
//   off  size  field
//   0x00   4   05 01 00 00
//   0x04 4092  bitmap
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::storage::usage_map {

inline constexpr uint8_t kInline = 0x00;
inline constexpr uint8_t kReference = 0x01;
inline constexpr size_t kInlineStart = 0x01;
inline constexpr size_t kInlineBitmap = 0x05;
inline constexpr size_t kReferencePages = 0x01;
inline constexpr size_t kBitmapPageData = 0x04;
inline constexpr uint32_t kPagesPerBitmapPage = (4096 - 4) * 8;  // 32736
inline constexpr size_t kTableMapBitmapBytes = 64;

// The bitmap page a reference slot names, or 0 when it names none.
inline constexpr uint32_t BitmapPage(uint32_t stored) { return (stored & 0x80000000u) != 0 ? 0 : stored; }

}  // namespace jet::storage::usage_map
