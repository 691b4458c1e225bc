// jet/rows/lval_reader.h
// Reads a Memo/OLE value from its descriptor (layout in lval_format.h): inline, on one LVAL row, or
// along a chain of LVAL rows. Lengths and pointers are checked; a chain that loops, breaks off or
// claims more bytes than the file could hold is damage (kUnrecognizedFormat), never a hang.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/result.h"
#include "jet/storage/page_file.h"

namespace jet::rows {

// `field` is the column's bytes in the row (descriptor and any inline data); `row_page` names the
// row's page in error details. The value's stored bytes replace the contents of `out`.
Status ReadLongValue(const storage::PageFile& file, std::span<const uint8_t> field, uint32_t row_page,
                     std::vector<uint8_t>* out);

}  // namespace jet::rows
