// jet/rows/lval_format.h
// Long values (Memo, OLE). The row holds a 12-byte descriptor in the column's variable slot:
//
//   off  size  field
//   0x00   4   bits 0..29 length of the stored value; bits 30..31 form (kForm*)
//   0x04   4   row pointer (row byte, 3-byte page) of the first LVAL row; 0 when inline
//   0x08   4   chain stamp: 0, or for chains equal to bytes 0x08..0x0B of the first chain page
//   0x0C   *   inline form only: the value itself
//
// Single form: the whole value is one row on an LVAL page (owner "LVAL"). Chain form: every row is
// a 4-byte pointer to the next row (0 on the last) followed by up to 4072 bytes of the value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::rows::lval {

inline constexpr size_t kDescriptorSize = 12;
inline constexpr size_t kLengthAndForm = 0x00;
inline constexpr size_t kFirstRow = 0x04;
inline constexpr size_t kChainStamp = 0x08;
inline constexpr size_t kInlineData = 0x0C;
inline constexpr uint32_t kLengthMask = 0x3FFFFFFF;
inline constexpr uint32_t kFormMask = 0xC0000000;
inline constexpr uint32_t kFormInline = 0x80000000;
inline constexpr uint32_t kFormSingle = 0x40000000;
inline constexpr uint32_t kFormChain = 0x00000000;
inline constexpr size_t kChainPointerSize = 4;
inline constexpr size_t kMaxInline = 64;
inline constexpr size_t kMaxChainRow = 4076;

}  // namespace jet::rows::lval
