// jet/storage/commit_order.h
// The order in which changed pages go to the file, so that the file stays readable after each single
// page write (a process killed between two writes leaves at worst unreferenced pages and an older row
// count). Pages are written by ascending class:
//   0  pages appended at the end of the file (nothing in the file refers to them yet);
//   1  page 1, the global usage maps (the new pages are no longer free before anything uses them);
//   2  long-value pages (a row's memo pointer finds its value already there);
//   3  data pages (rows, relocation pointers);
//   4  index pages (entries point only at rows already written);
//   5  usage-map holder and bitmap pages (the table now owns its new pages);
//   6  table definitions (row count, AutoNumber, unique-entry counts).
// Within classes 2 and 3 the higher page number goes first: a long value continued on another page,
// and a row moved away from its page, mostly go to the table's newest pages, so what a pointer
// names is written before the pointer. Elsewhere pages go in ascending order.
// One write operation (WriteBatch) and one whole transaction (PageFile's held pages) use it alike.
#pragma once

#include <cstdint>
#include <span>

#include "jet/storage/page_format.h"

namespace jet::storage {

// The sort key of page `page_number` with contents `bytes`: pages go to the file in ascending key
// order. Pages at or past `file_page_count` (the file's length in pages before the change) are
// appended ones.
int64_t CommitOrder(uint32_t page_number, std::span<const uint8_t, kPageSize> bytes,
                    uint32_t file_page_count);
// The sort key of a page let go early (WriteBatch::AllowEarly): right after page 1, before every
// long-value and data page.
int64_t EarlyCommitOrder(uint32_t page_number);

}  // namespace jet::storage
