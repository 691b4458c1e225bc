// jet/schema/tdef_format.h
// The table definition (TDEF). It may span pages: each page starts 02 01, free space (2), next TDEF
// page (4, 0 on the last); the logical buffer is the first page whole followed by every continuation
// page from byte 8. Offsets below are in the logical buffer, little-endian.
//
//   off   size  field
//   0x00    1   0x02
//   0x04    4   next TDEF page
//   0x08    4   definition length (bytes from 0 through the final FF FF)
//   0x0C    4   1625
//   0x10    4   row count
//   0x14    4   last AutoNumber handed out
//   0x18    4   AutoNumber increment
//   0x28    1   0x4E user table, 0x53 system table
//   0x29    2   max column count (next column id)
//   0x2B    2   variable column count (high-water mark)
//   0x2D    2   live column count
//   0x2F    4   logical index count
//   0x33    4   real index count
//   0x37    4   owned-pages usage map (row pointer: row byte, 3-byte page)
//   0x3B    4   free-space-pages usage map
//   0x3F  12*r  per real index: 0 (4), unique-entry count (4), 0 (4)
// then column descriptors (25 bytes each), column names (u16 byte length + UTF-16LE), real index
// blocks (52 bytes), logical index blocks (28 bytes), logical index names, and the long-value
// usage-map list (col id 2, owned 4, free 4) up to FF FF.
//
// Column descriptor, 25 bytes:
//   off  size  field
//    0     1   type code
//    1     4   1625
//    5     2   column id
//    7     2   variable index
//    9     2   column id again (or id+1, or 0)
//   11     4   Text/Memo: sort LCID (2), 0, sort version; Numeric: precision (11), scale (12)
//   15     1   flags: 0x01 fixed, 0x02 updatable, 0x04 AutoNumber, 0x40 AutoNumber GUID
//   16     1   extended flags: 0x01 Unicode compression
//   17     4   0
//   21     2   offset in the fixed area
//   23     2   length in bytes
//
// Real index block, 52 bytes:
//    0     4   1923
//    4    30   10 x (column id 2, 0xFFFF unused; order 1: 0x01 ascending)
//   34     4   usage map of the index pages (row pointer)
//   38     4   root page
//   42     4   unknown
//   46     1   flags: 0x01 unique, 0x02 ignore nulls, 0x08 required, 0x80 set by Access
//   47     5   0
//
// Logical index block, 28 bytes:
//    0     4   1625
//    4     4   logical index number
//    8     4   real index number
//   12     1   foreign key: related table type
//   13     4   foreign key: related logical index, -1 when none
//   17     4   foreign key: related table's TDEF page
//   21     1   cascade updates
//   22     1   cascade deletes
//   23     1   index type: 1 primary key, 2 foreign-key reference, 0 normal
//   24     4   0
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::schema::tdef {

inline constexpr size_t kPageHeaderSize = 8;
inline constexpr size_t kPageFreeSpace = 0x02;
inline constexpr size_t kNextPage = 0x04;
inline constexpr size_t kLength = 0x08;
inline constexpr size_t kMagic = 0x0C;
inline constexpr uint32_t kMagicValue = 1625;
inline constexpr size_t kRowCount = 0x10;
inline constexpr size_t kLastAutoNumber = 0x14;
inline constexpr size_t kAutoNumberIncrement = 0x18;
inline constexpr size_t kTableType = 0x28;
inline constexpr uint8_t kTableTypeUser = 0x4E;
inline constexpr uint8_t kTableTypeSystem = 0x53;
inline constexpr size_t kMaxColumnCount = 0x29;
inline constexpr size_t kVariableColumnCount = 0x2B;
inline constexpr size_t kColumnCount = 0x2D;
inline constexpr size_t kLogicalIndexCount = 0x2F;
inline constexpr size_t kRealIndexCount = 0x33;
inline constexpr size_t kOwnedPagesMap = 0x37;
inline constexpr size_t kFreeSpaceMap = 0x3B;
inline constexpr size_t kRealIndexCounts = 0x3F;
inline constexpr size_t kRealIndexCountSize = 12;
inline constexpr size_t kUniqueEntryCountInCounts = 4;

inline constexpr size_t kColumnSize = 25;
namespace column {
inline constexpr size_t kType = 0;
inline constexpr size_t kMagic = 1;
inline constexpr size_t kId = 5;
inline constexpr size_t kVariableIndex = 7;
inline constexpr size_t kIdAgain = 9;
inline constexpr size_t kSortOrder = 11;
inline constexpr size_t kPrecision = 11;
inline constexpr size_t kScale = 12;
inline constexpr size_t kSortVersion = 14;
inline constexpr size_t kFlags = 15;
inline constexpr size_t kExtendedFlags = 16;
inline constexpr size_t kFixedOffset = 21;
inline constexpr size_t kLength = 23;
}  // namespace column

inline constexpr size_t kRealIndexSize = 52;
namespace real_index {
inline constexpr size_t kMagic = 0;
inline constexpr uint32_t kMagicValue = 1923;
inline constexpr size_t kColumns = 4;
inline constexpr size_t kMaxColumns = 10;
inline constexpr size_t kColumnEntrySize = 3;
inline constexpr uint16_t kUnusedColumn = 0xFFFF;
inline constexpr uint8_t kAscending = 0x01;
inline constexpr size_t kUsageMap = 34;
inline constexpr size_t kRootPage = 38;
inline constexpr size_t kFlags = 46;
}  // namespace real_index

inline constexpr size_t kLogicalIndexSize = 28;
namespace logical_index {
inline constexpr size_t kNumber = 4;
inline constexpr size_t kRealIndex = 8;
inline constexpr size_t kRelatedTableType = 12;
inline constexpr size_t kRelatedIndex = 13;
inline constexpr size_t kRelatedTablePage = 17;
inline constexpr size_t kCascadeUpdates = 21;
inline constexpr size_t kCascadeDeletes = 22;
inline constexpr size_t kIndexType = 23;
}  // namespace logical_index

inline constexpr size_t kLongValueMapRecordSize = 10;
inline constexpr uint16_t kEndMarker = 0xFFFF;

// A definition never spans more pages than this (255 columns with long names and 32 indexes fit
// in far fewer); a longer chain is damage, and stops a loop in a hostile chain.
inline constexpr size_t kMaxPages = 64;

}  // namespace jet::schema::tdef
