#include "jet/storage/usage_map_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jet/storage/byte_order.h"
#include "jet/storage/write_batch.h"
#include "testlib/engine/memory_file.h"

namespace jet::storage {
namespace {

// A usage-map writer over a file held in memory (its changes stay in the batch).
struct MapsOver {
    explicit MapsOver(std::vector<uint8_t> file)
        : pages(std::move(PageFile::Wrap(std::make_unique<testlib::MemoryFile>(std::move(file)), true))
                    .value()),
          batch(*pages),
          allocator(batch),
          maps(allocator) {}
    std::unique_ptr<PageFile> pages;
    WriteBatch batch;
    PageAllocator allocator;
    UsageMapWriter maps;
};

// The last page of a reference map, the place the next row goes, as pages come and go at the edges
// of bytes, of the eight-byte words a bitmap is searched by, and of bitmap pages.
TEST(UsageMapWriterTest, LastPageOfAReferenceMapFollowsItsHighestPage) {
    std::vector<uint8_t> file(8 * 4096);
    // A reference map whose first two bitmap pages (5 and 6) cover pages 0..65471.
    std::vector<uint8_t> reference_map(69, 0);
    reference_map[0] = 0x01;
    reference_map[1] = 5;
    reference_map[5] = 6;
    testlib::PutDataPage(file, 1, 0, {reference_map});
    for (uint32_t bitmap : {5u, 6u}) {
        file[bitmap * 4096] = 0x05;
        file[bitmap * 4096 + 1] = 0x01;
    }
    MapsOver over(file);
    UsageMapWriter& maps = over.maps;
    const RowPointer map{1, 0};

    EXPECT_EQ(maps.LastPage(map).value(), std::nullopt);
    std::set<uint32_t> held;
    for (uint32_t page : {63u, 0u, 7u, 8u, 64u, 65u, 1000u, 32735u, 32736u, 32743u, 32744u, 65471u}) {
        ASSERT_TRUE(maps.Add(map, page).ok()) << page;
        held.insert(page);
        EXPECT_EQ(maps.LastPage(map).value(), *held.rbegin()) << "after adding " << page;
    }
    while (!held.empty()) {
        const uint32_t page = *held.rbegin();
        ASSERT_TRUE(maps.Remove(map, page).ok()) << page;
        held.erase(page);
        auto last = maps.LastPage(map);
        ASSERT_TRUE(last.ok());
        if (held.empty())
            EXPECT_EQ(*last, std::nullopt);
        else
            EXPECT_EQ(*last, *held.rbegin()) << "after removing " << page;
    }
}

// A slot Access left as 0xFFFFFF80 reads as empty, and a page it covers gets a bitmap page of its own.
TEST(UsageMapWriterTest, ASlotNamingNoPageIsFilledLikeAnEmptyOne) {
    std::vector<uint8_t> file(4 * 4096);
    std::vector<uint8_t> reference_map(1 + 4 * 2, 0);
    reference_map[0] = 0x01;
    for (size_t k : {0u, 1u}) StoreU32(reference_map.data() + 1 + 4 * k, 0xFFFFFF80u);
    testlib::PutDataPage(file, 1, 0, {reference_map});
    MapsOver over(file);
    UsageMapWriter& maps = over.maps;
    const RowPointer map{1, 0};
    EXPECT_EQ(maps.Pages(map).value(), std::vector<uint32_t>{});
    EXPECT_EQ(maps.LastPage(map).value(), std::nullopt);
    ASSERT_TRUE(maps.Add(map, 32737).ok());
    EXPECT_EQ(maps.Pages(map).value(), std::vector<uint32_t>{32737});
    EXPECT_EQ(maps.LastPage(map).value(), 32737u);
}

}  // namespace
}  // namespace jet::storage
