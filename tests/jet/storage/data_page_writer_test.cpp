#include "jet/storage/data_page_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/storage/byte_order.h"
#include "jet/storage/page_format.h"

namespace jet::storage {
namespace {

std::vector<uint8_t> Bytes(size_t n, char fill) {
    return std::vector<uint8_t>(n, static_cast<uint8_t>(fill));
}

std::vector<uint8_t> RowBytes(const PageBytes& page, uint16_t slot) {
    RowExtent row = FindRow(page, 5, slot).value();
    return std::vector<uint8_t>(page.begin() + row.offset, page.begin() + row.offset + row.length);
}

// A row that grows keeps its slot, and every other row its bytes and flags, whether the page's free
// space holds the growth, the page must be repacked first (deleted rows keep their bytes, a moved
// row's slot only its pointer), or the row cannot grow on this page at all.
TEST(DataPageWriterTest, AGrowingRowKeepsEveryOtherRowAndTheFreeSpaceCount) {
    struct Case {
        size_t first_rows;  // bytes of each of rows 0..3 before the row under test grows
        size_t grown;       // the new length of row 2
        bool fits;
        const char* why;
    };
    const Case kCases[] = {
        {300, 900, true, "the free space holds the growth"},
        {900, 1600, true, "room only once the moved row's slot gives up its old bytes"},
        {900, 2600, false, "no room even repacked: the page stays as it was"},
        {300, 300, true, "the same length"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        PageBytes page;
        InitDataPage(page, 7);
        for (int i = 0; i < 4; ++i) AddRow(page, Bytes(c.first_rows, char('a' + i)));
        AddRow(page, Bytes(40, 'e'), data_page::kSlotDeleted);
        AddRow(page, Bytes(50, 'f'));
        // Row 1 moved away: its slot keeps a pointer in its first four bytes.
        SetSlotFlags(page, 1, data_page::kSlotRelocated);
        const PageBytes before = page;
        const std::vector<uint8_t> grown = Bytes(c.grown, 'z');
        ASSERT_EQ(ResizeRow(page, 2, grown), c.fits);
        if (!c.fits) {
            EXPECT_EQ(page, before);
            continue;
        }
        EXPECT_EQ(RowBytes(page, 2), grown);
        for (uint16_t slot : {0, 3, 4, 5}) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(RowBytes(page, slot), RowBytes(before, slot));
            EXPECT_EQ(FindRow(page, 5, slot)->flags, FindRow(before, 5, slot)->flags);
        }
        std::vector<uint8_t> pointer = RowBytes(page, 1);
        ASSERT_GE(pointer.size(), 4u);
        EXPECT_EQ(std::vector<uint8_t>(pointer.begin(), pointer.begin() + 4), Bytes(4, 'b'));
        EXPECT_EQ(LoadU16(page.data() + data_page::kFreeSpace), FreeSpace(page));
    }
}

}  // namespace
}  // namespace jet::storage
