// jet/rows/row_format.h
// A row on a data page (Jet 4), little-endian, with n = the row's variable column count and m =
// ceil(column count / 8):
//
//   off          size  field
//   0              2   column count when the row was written (the table's max column count then)
//   2              *   fixed area: each fixed column at 2 + its fixed offset
//   ...            *   variable data
//   end-m-4-2n     2   end of the variable data (offset from the row start)
//   end-m-2-2i     2   start of variable column i (i = n-1 .. 0, last column first)
//   end-m-2        2   n (present only when the table has variable columns)
//   end-m          m   null mask: bit id (LSB first) set = not null; for Booleans, the value
//
// A relocated row (slot flag 0x4000) holds only a 4-byte row pointer (row byte, 3-byte page) to the
// row's new place. Columns whose id is not below the row's column count, or whose variable index is
// not below its n, were added after the row was written: they read as Null.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::rows::row {

inline constexpr size_t kColumnCount = 0;
inline constexpr size_t kFixedArea = 2;
inline constexpr size_t kVariableCountSize = 2;
inline constexpr size_t kOffsetSize = 2;
inline constexpr size_t kRelocationPointerSize = 4;
inline constexpr size_t kMaxRowSize = 4060;

inline constexpr size_t kNumericSize = 17;
inline constexpr uint8_t kNumericNegative = 0x80;
inline constexpr size_t kGuidSize = 16;

}  // namespace jet::rows::row
