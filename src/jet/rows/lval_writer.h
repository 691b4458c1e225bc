// jet/rows/lval_writer.h
// Stores Memo and OLE values (layout in lval_format.h) as Access does: up to 64 bytes inline in the
// row, up to 3816 bytes as one row on a long-value page of the column, longer ones as a chain of
// rows of at most 4076 bytes, each on a page of its own. Long-value pages are data pages owned by
// "LVAL" and listed in the column's owned map (and its free map while they have room). A chained
// Memo is stored uncompressed (compressed text is only ever read from one piece).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/page_allocator.h"
#include "jet/storage/usage_map_writer.h"
#include "jet/value.h"

namespace jet::rows {

class LongValueWriter {
 public:
    // Values longer than this go into a chain rather than one long-value row.
    static constexpr size_t kMaxSingleRow = 3816;

    LongValueWriter(storage::PageAllocator& allocator, storage::UsageMapWriter& maps)
        : allocator_(allocator), maps_(maps) {}

    // The stored bytes of a non-Null Memo (text) or OLE (binary) value. kInvalidOperation when the
    // value's kind does not fit the column.
    static Result<std::vector<uint8_t>> StoredBytes(const schema::ColumnDef& column, const Value& value);
    // Writes `stored` for `column` and returns the row's field bytes for it (descriptor + inline data).
    // Without `allow_inline` only an empty value stays in the row (for rows that would not fit).
    Result<std::vector<uint8_t>> Write(const schema::ColumnDef& column, std::span<const uint8_t> stored,
                                       bool allow_inline = true);
    // Marks the long-value rows of an old field deleted, so their space is free for reuse on the
    // page (inline fields have none); a page left without rows leaves the column's maps and is given
    // back to the file. Damaged descriptors are 3343 and change nothing.
    Status Release(const schema::ColumnDef& column, std::span<const uint8_t> field, uint32_t row_page);

 private:
    // A long-value page of the column with room for `length` more bytes, or a new one.
    Result<uint32_t> PageWithRoom(const schema::ColumnDef& column, size_t length);

    storage::PageAllocator& allocator_;
    storage::UsageMapWriter& maps_;
};

}  // namespace jet::rows
