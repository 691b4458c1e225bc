// jet/index/index_page_format.h
// Byte layout of Jet 4 index pages (B-tree nodes and leaves) and of their entries. Page header
// fields are little-endian; everything inside an entry (key bytes, row pointer, child page) is
// big-endian so that entries sort by plain unsigned byte comparison.
//
// Index page, little-endian header:
//   off    size  field
//   0x000    1   page type: 0x03 node, 0x04 leaf
//   0x001    1   0x01
//   0x002    2   free space = 4096 - (0x1E0 + entry bytes)
//   0x004    4   page number of the owning table definition
//   0x008    4   0
//   0x00C    4   previous page on the same level, 0 = none
//   0x010    4   next page on the same level, 0 = none (full scans follow this chain)
//   0x014    4   child tail: the rightmost child of a node, named by no entry (0 on leaves)
//   0x018    2   prefix length L: bytes shared by every entry, stored once in the first entry
//   0x01A    1   level: 0 on leaves (anything else makes the file unreadable for Jet), 1.. on nodes
//   0x01B  453   entry-end bitmap: bit p (byte p/8, bit p%8) set = an entry ends at 0x1E0 + p
//   0x1E0  ...   entries; the first is stored whole, later ones without their first L bytes
//
// Leaf entry:  key bytes, data page (3 bytes BE), row (1 byte)
// Node entry:  key bytes, data page (3 bytes BE), row (1 byte) of the greatest entry of the child's
//              subtree, child page (4 bytes BE)
// Entries of a page are in ascending order of their bytes (key, then row pointer).
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::index::format {

inline constexpr size_t kPageSize = 4096;
inline constexpr uint8_t kNodePage = 0x03;
inline constexpr uint8_t kLeafPage = 0x04;

inline constexpr size_t kFreeSpaceOffset = 0x02;
inline constexpr size_t kOwnerOffset = 0x04;
inline constexpr size_t kPrevPageOffset = 0x0C;
inline constexpr size_t kNextPageOffset = 0x10;
inline constexpr size_t kChildTailOffset = 0x14;
inline constexpr size_t kPrefixLengthOffset = 0x18;
inline constexpr size_t kLevelOffset = 0x1A;
inline constexpr size_t kEntryMaskOffset = 0x1B;
inline constexpr size_t kEntryMaskSize = 453;
inline constexpr size_t kEntriesOffset = 0x1E0;
// Room for entry bytes on one page: the page after the header, as far as the bitmap can mark ends.
inline constexpr size_t kMaxEntryBytes = kPageSize - kEntriesOffset;  // 3616
static_assert(kMaxEntryBytes <= kEntryMaskSize * 8, "the end bitmap must cover the entry area");
static_assert(kEntryMaskOffset + kEntryMaskSize <= kEntriesOffset, "bitmap overlaps the entries");

inline constexpr size_t kRowPointerSize = 4;  // 3-byte page + 1-byte row
inline constexpr size_t kChildPointerSize = 4;

// Longest key we store. A split must always leave two halves that fit a page, so one node entry
// (key + row pointer + child) may take at most a third of it.
inline constexpr size_t kMaxKeySize = kMaxEntryBytes / 3 - kRowPointerSize - kChildPointerSize;

// Key flag bytes: each column of a key starts with one (Boolean columns included).
inline constexpr uint8_t kAscendingValue = 0x7F;
inline constexpr uint8_t kAscendingNull = 0x00;
inline constexpr uint8_t kDescendingValue = 0x80;
inline constexpr uint8_t kDescendingNull = 0xFF;
// Boolean value bytes after the flag (ascending; descending swaps them).
inline constexpr uint8_t kBooleanTrue = 0x00;
inline constexpr uint8_t kBooleanFalse = 0xFF;

// Index-data block flags (TDEF).
inline constexpr uint8_t kUniqueFlag = 0x01;
inline constexpr uint8_t kIgnoreNullsFlag = 0x02;
inline constexpr uint8_t kRequiredFlag = 0x08;

}  // namespace jet::index::format
