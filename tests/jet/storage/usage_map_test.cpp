#include "jet/storage/usage_map.h"

#include <gtest/gtest.h>

#include "jet/storage/byte_order.h"
#include "testlib/engine/memory_file.h"

namespace jet::storage {
namespace {

TEST(UsageMapTest, ReadsInlineAndReferenceMaps) {
    std::vector<uint8_t> file(6 * 4096);
    std::vector<uint8_t> inline_map = {0x00, 2,          0,         0,
                                       0,    0b00000101, 0b10000000};     // pages 2, 4, and 17 past the end
    std::vector<uint8_t> reference_map = {0x01, 5, 0, 0, 0, 0, 0, 0, 0};  // bitmap page 5 covers 0..32735
    testlib::PutDataPage(file, 1, 0, {inline_map, reference_map, {0x07, 1, 2, 3, 4}});
    file[5 * 4096] = 0x05;
    file[5 * 4096 + 1] = 0x01;
    file[5 * 4096 + 4] = 0b00011000;  // pages 3 and 4
    file[5 * 4096 + 5] = 0b00000001;  // page 8: past the end
    auto pages = testlib::MemoryPages(file);
    ASSERT_NE(pages, nullptr);

    auto a = ReadUsageMap(*pages, 1, 0);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_EQ(a->pages, (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(a->pages_past_end, 1u);
    EXPECT_EQ(a->covered_past_end, 12u);  // pages 6..17 of the window 2..17

    auto b = ReadUsageMap(*pages, 1, 1);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    EXPECT_EQ(b->pages, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(b->pages_past_end, 1u);

    struct Case {
        const char* why;
        uint32_t page;
        uint16_t row;
    };
    const Case kCases[] = {
        {"unknown map type", 1, 2},
        {"row not on the page", 1, 9},
        {"holder page past the end", 40, 0},
        {"holder is not a data page", 5, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        auto m = ReadUsageMap(*pages, c.page, c.row);
        ASSERT_FALSE(m.ok());
        EXPECT_EQ(m.status().number(), ErrorNumber::kUnrecognizedFormat);
    }
    // A reference map pointing at a page that is no bitmap page.
    file[5 * 4096] = 0x01;
    auto damaged = testlib::MemoryPages(file);
    EXPECT_FALSE(ReadUsageMap(*damaged, 1, 1).ok());
}

// Access leaves 0xFFFFFF80 in the last slot of a reference free-page map: a slot with its top bit
// set names no bitmap page, as 0 does, for the reader and for the writer that fills the slot.
TEST(UsageMapTest, AReferenceSlotWithItsTopBitSetNamesNoPage) {
    std::vector<uint8_t> file(6 * 4096);
    std::vector<uint8_t> reference_map(1 + 4 * 3, 0);
    reference_map[0] = 0x01;
    for (size_t k : {0u, 2u}) StoreU32(reference_map.data() + 1 + 4 * k, k == 0 ? 0xFFFFFF80u : 0x80000000u);
    StoreU32(reference_map.data() + 5, 5);  // slot 1: bitmap page 5, pages 32736..65471
    testlib::PutDataPage(file, 1, 0, {reference_map});
    file[5 * 4096] = 0x05;
    file[5 * 4096 + 1] = 0x01;
    auto pages = testlib::MemoryPages(file);
    ASSERT_NE(pages, nullptr);
    auto map = ReadUsageMap(*pages, 1, 0);
    ASSERT_TRUE(map.ok()) << map.status().ToString();
    EXPECT_TRUE(map->pages.empty());
    EXPECT_EQ(map->covered_past_end, 32736u);  // slot 1: pages 32736..65471, all past the end
}

}  // namespace
}  // namespace jet::storage
