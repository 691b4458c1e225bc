#include "jet/index/entry_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "jet/index/index_page.h"

namespace jet::index {
namespace {

using Entry = std::vector<uint8_t>;

// Entries and the shortest length follow every change; an erase of the shortest entry must not
// leave the old length standing, or a page's shared prefix could swallow a whole entry.
TEST(EntryListTest, EntriesAndShortestLengthFollowEveryChange) {
    std::mt19937 random(7);
    EntryList list;
    std::vector<Entry> mirror;
    auto entry = [&] { return Entry(1 + random() % 12, static_cast<uint8_t>(random() % 4)); };
    for (int step = 0; step < 4000; ++step) {
        const size_t n = mirror.size();
        switch (random() % 6) {
            case 0:
            case 1: {
                const size_t at = n == 0 ? 0 : random() % (n + 1);
                Entry e = entry();
                list.insert(at, e);
                mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(at), e);
                break;
            }
            case 2: {
                Entry e = entry();
                list.push_back(e);
                mirror.push_back(e);
                break;
            }
            case 3:
                if (n > 0) {
                    const size_t at = random() % n;
                    list.erase(at);
                    mirror.erase(mirror.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 4:
                if (n > 0) {
                    const size_t at = random() % n;
                    if (random() % 2 == 0) {
                        Entry e = entry();
                        list.replace(at, e);
                        mirror[at] = e;
                    } else {
                        // An entry of the list itself, which moves while it is copied.
                        const size_t from = random() % n;
                        list.replace(at, list[from]);
                        mirror[at] = Entry(mirror[from]);
                    }
                }
                break;
            case 5:
                if (n > 4 && random() % 8 == 0) {
                    list.EraseFront(2);
                    mirror.erase(mirror.begin(), mirror.begin() + 2);
                }
                break;
        }
        size_t shortest = 0;
        if (!mirror.empty())
            shortest = std::min_element(mirror.begin(), mirror.end(), [](const Entry& a, const Entry& b) {
                           return a.size() < b.size();
                       })->size();
        ASSERT_EQ(list.min_entry_size(), shortest) << "step " << step;
        ASSERT_EQ(list.size(), mirror.size());
        for (size_t i = 0; i < mirror.size(); ++i)
            ASSERT_TRUE(EntryEqual(list[i], mirror[i])) << "step " << step;
    }
}

// A leaf's shared prefix is that of its first and last entries, cut to leave the shortest entry one
// byte of its own; after that entry goes the prefix may grow again.
TEST(EntryListTest, LeafPrefixFollowsTheShortestEntry) {
    IndexPage page;
    page.leaf = true;
    for (const Entry& e : {Entry{5, 5, 5, 1}, Entry{5, 5, 5, 5, 5, 2}, Entry{5, 5, 5, 5, 5, 5, 3}})
        page.entries.push_back(e);
    // prefix 3 (the first entry keeps one byte): 4 + 3 + 4 bytes
    EXPECT_EQ(EncodedEntrySize(page.entries, true), 11u);
    page.entries.erase(0);
    // prefix 5: 6 + 2 bytes
    EXPECT_EQ(EncodedEntrySize(page.entries, true), 8u);
    Result<IndexPage> back = DecodeIndexPage(3, EncodeIndexPage(page));
    ASSERT_TRUE(back.ok()) << back.status().ToString();
    ASSERT_EQ(back->entries.size(), 2u);
    EXPECT_TRUE(EntryEqual(back->entries[1], page.entries[1]));
}

// The first position not below a probe, over sorted entries, as std::lower_bound finds it: probes
// before, between, equal to and past every entry, with and without a tail left out of the
// comparison (node entries end in a child pointer).
TEST(EntryListTest, LowerBoundAgreesWithTheStandardSearch) {
    std::mt19937 random(11);
    for (size_t tail : {size_t{0}, size_t{2}}) {
        std::vector<Entry> sorted;
        for (int i = 0; i < 200; ++i)
            sorted.push_back(Entry(3 + random() % 4, static_cast<uint8_t>(random() % 9)));
        auto cut = [tail](const Entry& e) {
            return Entry(e.begin(), e.end() - static_cast<std::ptrdiff_t>(tail));
        };
        std::sort(sorted.begin(), sorted.end(),
                  [&](const Entry& a, const Entry& b) { return cut(a) < cut(b); });
        EntryList list;
        for (const Entry& e : sorted) list.push_back(e);
        for (int probe = 0; probe < 300; ++probe) {
            const Entry p(1 + random() % 4, static_cast<uint8_t>(random() % 10));
            const size_t expected = static_cast<size_t>(
                std::lower_bound(sorted.begin(), sorted.end(), p,
                                 [&](const Entry& e, const Entry& q) { return cut(e) < q; }) -
                sorted.begin());
            ASSERT_EQ(list.LowerBound(p, tail), expected) << "probe " << probe << ", tail " << tail;
        }
        EXPECT_EQ(EntryList().LowerBound(Entry{1}), 0u);
    }
}

}  // namespace
}  // namespace jet::index
