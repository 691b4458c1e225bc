#include "jet/index/index_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

#include "jet/index/table_indexes.h"
#include "testlib/engine/memory_page_store.h"
#include "testlib/engine/new_table.h"

namespace jet::index {
namespace {

constexpr uint32_t kRoot = 10;
constexpr uint32_t kOwner = 7;

schema::RealIndexDef LongIndex(bool unique) {
    schema::RealIndexDef idx;
    idx.columns = {{0, true}};
    idx.root_page = kRoot;
    idx.flags = static_cast<uint8_t>(0x80 | (unique ? 0x01 : 0));
    return idx;
}

Key LongKey(int32_t v) {
    Key k;
    EXPECT_TRUE(AppendColumnKey(testlib::NewColumn("ID", ColumnType::kLong), true, Value::Long(v), k).ok());
    return k;
}

Key TextKey(const std::string& s) {
    Key k;
    EXPECT_TRUE(
        AppendColumnKey(testlib::NewColumn("Name", ColumnType::kText, 510), true, Value::Text(s), k).ok());
    return k;
}

schema::RowPointer RowOf(int i) {
    return {static_cast<uint32_t>(100 + i / 50), static_cast<uint8_t>(i % 50)};
}

std::vector<IndexEntry> Entries(IndexTree& tree) {
    std::vector<IndexEntry> all;
    EXPECT_TRUE(tree.ForEachEntry([&](const IndexEntry& e) {
                        all.push_back(e);
                        return true;
                    })
                    .ok());
    return all;
}

bool Sorted(const std::vector<IndexEntry>& all) {
    for (size_t i = 1; i < all.size(); ++i) {
        if (!(LeafEntryBytes(all[i - 1].key, all[i - 1].row) < LeafEntryBytes(all[i].key, all[i].row)))
            return false;
    }
    return true;
}

int Depth(testlib::MemoryPageStore& store) {
    int depth = 0;
    uint32_t page = kRoot;
    for (;;) {
        auto p = DecodeIndexPage(page, store.raw(page));
        EXPECT_TRUE(p.ok()) << p.status().ToString();
        if (!p.ok()) return -1;
        if (p->leaf) return depth;
        ++depth;
        page = p->entries.empty() ? p->tail : NodeEntryChild(p->entries.front());
    }
}

TEST(IndexTreeTest, RandomInsertsSplitPagesKeepOrderAndRoot) {
    testlib::MemoryPageStore store(kRoot, kOwner);
    IndexTree tree(store, LongIndex(true), kOwner);
    std::vector<int> values(5000);
    for (int i = 0; i < 5000; ++i) values[i] = i * 7 - 10000;
    std::shuffle(values.begin(), values.end(), std::mt19937(42));
    for (int i = 0; i < 5000; ++i) {
        auto r = tree.Insert(LongKey(values[i]), RowOf(i));
        ASSERT_TRUE(r.ok()) << r.status().ToString();
        EXPECT_TRUE(*r);  // every key is new
    }
    EXPECT_TRUE(tree.CheckStructure().empty());
    EXPECT_GE(store.allocations, 10);  // 5000 x 9-byte entries need many leaves
    auto all = Entries(tree);
    ASSERT_EQ(all.size(), 5000u);
    EXPECT_TRUE(Sorted(all));
    // A fresh tree over the same pages (as after reopening) finds every row from the same root.
    IndexTree reopened(store, LongIndex(true), kOwner);
    for (int i = 0; i < 5000; i += 97) {
        auto rows = reopened.Find(LongKey(values[i]));
        ASSERT_TRUE(rows.ok());
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ((*rows)[0], RowOf(i));
    }
    EXPECT_TRUE(reopened.Find(LongKey(1))->empty());
    // Counted from the leaves' end bitmaps, without decoding them, it is the number walked.
    EXPECT_EQ(reopened.CountEntries().value(), 5000u);
    EXPECT_TRUE(reopened.CheckStructure().empty());
    // Every tree page must be in the index's usage map, or it would be handed out again.
    std::set<uint32_t> owned;
    for (const auto& [number, bytes] : store.pages()) owned.insert(number);
    EXPECT_TRUE(reopened.CheckStructure(&owned).empty());
    owned.erase(kRoot + 3);
    auto problems = reopened.CheckStructure(&owned);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "page 13: not in the index's usage map");
}

TEST(IndexTreeTest, LongTextKeysGrowThreeLevels) {
    testlib::MemoryPageStore store(kRoot, kOwner);
    schema::RealIndexDef idx = LongIndex(false);
    IndexTree tree(store, idx, kOwner);
    std::mt19937 rng(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string s(200, 'a');
        for (int k = 0; k < 8; ++k) s[k] = static_cast<char>('a' + rng() % 26);
        s += std::to_string(i);
        texts.push_back(s);
        ASSERT_TRUE(tree.Insert(TextKey(s), RowOf(i)).ok());
    }
    EXPECT_GE(Depth(store), 2);  // nodes above nodes: the root split twice
    EXPECT_TRUE(tree.CheckStructure().empty());
    auto all = Entries(tree);
    EXPECT_EQ(all.size(), 3000u);
    EXPECT_TRUE(Sorted(all));
    auto page = DecodeIndexPage(kRoot, store.raw(kRoot));
    ASSERT_TRUE(page.ok());
    EXPECT_FALSE(page->leaf);
    EXPECT_EQ(page->level, Depth(store));
}

TEST(IndexTreeTest, CountEntriesDistrustsTheEndBitmaps) {
    // Long shared prefixes on every leaf: an entry's end is its only trace on the page.
    testlib::MemoryPageStore store(kRoot, kOwner);
    IndexTree tree(store, LongIndex(false), kOwner);
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(tree.Insert(TextKey("Gruppe/Text " + std::to_string(i)), RowOf(i)).ok());
    EXPECT_EQ(IndexTree(store, LongIndex(false), kOwner).CountEntries().value(), 2000u);
    uint32_t leaf = kRoot;
    for (auto p = DecodeIndexPage(leaf, store.raw(leaf)); p.ok() && !p->leaf;
         p = DecodeIndexPage(leaf, store.raw(leaf)))
        leaf = NodeEntryChild(p->entries.front());
    ASSERT_NE(leaf, kRoot);
    struct Case {
        size_t byte;
        uint8_t bit;
        const char* why;
    };
    const Case kCases[] = {
        {format::kEntryMaskOffset, 0x01, "an entry of no bytes"},
        {format::kEntryMaskOffset + format::kEntryMaskSize - 1, 0x02, "an end past the entry area"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const PageBytes saved = store.raw(leaf);
        store.raw(leaf)[c.byte] |= c.bit;
        auto counted = IndexTree(store, LongIndex(false), kOwner).CountEntries();
        EXPECT_EQ(counted.status().number(), ErrorNumber::kUnrecognizedFormat);
        store.raw(leaf) = saved;
    }
    // A leaf chain that turns back on itself ends in an error, not a loop.
    auto first = DecodeIndexPage(leaf, store.raw(leaf)).value();
    const PageBytes saved = store.raw(first.next);
    for (size_t i = 0; i < 4; ++i)
        store.raw(first.next)[format::kNextPageOffset + i] = static_cast<uint8_t>(leaf >> (8 * i));
    EXPECT_EQ(IndexTree(store, LongIndex(false), kOwner).CountEntries().status().number(),
              ErrorNumber::kUnrecognizedFormat);
    store.raw(first.next) = saved;
}

TEST(IndexTreeTest, DuplicatesNonUniqueFoundUniqueRejectedWithoutWriting) {
    testlib::MemoryPageStore store(kRoot, kOwner);
    IndexTree plain(store, LongIndex(false), kOwner);
    ASSERT_TRUE(plain.Insert(LongKey(5), RowOf(2)).ok());
    auto again = plain.Insert(LongKey(5), RowOf(1));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again);  // not a new key
    auto rows = plain.Find(LongKey(5));
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(*rows, (std::vector<schema::RowPointer>{RowOf(1), RowOf(2)}));  // equal keys in row order
    EXPECT_EQ(plain.Insert(LongKey(5), RowOf(1)).status().number(), ErrorNumber::kInvalidOperation);

    IndexTree unique(store, LongIndex(true), kOwner);
    int writes = store.writes;
    EXPECT_EQ(unique.Insert(LongKey(5), RowOf(3)).status().number(), ErrorNumber::kDuplicateKey);
    EXPECT_EQ(store.writes, writes);
}

TEST(IndexTreeTest, FailedAllocationLeavesTheIndexAsItWas) {
    testlib::MemoryPageStore store(kRoot, kOwner);
    IndexTree tree(store, LongIndex(true), kOwner);
    int i = 0;
    for (; store.allocations == 0; ++i) {
        ASSERT_TRUE(tree.Insert(LongKey(i), RowOf(i)).ok());
    }
    // Fill the right-most leaf until the next insert must split, with allocation refused.
    store.allocations_left = 0;
    auto before = store.pages();
    Status failed;
    for (;; ++i) {
        auto r = tree.Insert(LongKey(i), RowOf(i));
        if (!r.ok()) {
            failed = r.status();
            break;
        }
        before = store.pages();
    }
    EXPECT_EQ(failed.number(), ErrorNumber::kIoError);
    EXPECT_EQ(store.pages(), before);
    EXPECT_EQ(Entries(tree).size(), static_cast<size_t>(i));
    EXPECT_TRUE(tree.CheckStructure().empty());
}

TEST(IndexTreeTest, RemoveKeepsOrderAndBounds) {
    testlib::MemoryPageStore store(kRoot, kOwner);
    IndexTree tree(store, LongIndex(false), kOwner);
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(tree.Insert(LongKey(i), RowOf(i)).ok());
    for (int i = 0; i < 2000; i += 3) ASSERT_TRUE(tree.Remove(LongKey(i), RowOf(i)).ok()) << i;
    // Take out a whole leaf's worth at the end, so bounds and an emptied leaf are exercised.
    for (int i = 1999; i > 1500; --i) {
        if (i % 3 != 0) {
            ASSERT_TRUE(tree.Remove(LongKey(i), RowOf(i)).ok()) << i;
        }
    }
    EXPECT_TRUE(tree.CheckStructure().empty());
    auto all = Entries(tree);
    EXPECT_TRUE(Sorted(all));
    size_t expected = 0;
    for (int i = 0; i <= 1500; ++i) expected += i % 3 != 0;
    EXPECT_EQ(all.size(), expected);
    EXPECT_EQ(tree.Remove(LongKey(0), RowOf(0)).number(), ErrorNumber::kItemNotFound);
    EXPECT_TRUE(tree.Insert(LongKey(1999), RowOf(1999)).ok());  // and it still takes new rows
    EXPECT_TRUE(tree.CheckStructure().empty());
}

}  // namespace
}  // namespace jet::index

namespace jet::index {
namespace {

// Keys of very different lengths: when the last entry of a leaf goes, the bound above it becomes the
// new last entry, which may be much longer than the old bound, so a full node grows on a removal
// (and likewise when an insert raises a bound). Those nodes must be split, never overfilled, and
// every bound must stay the greatest entry below it, also after a leaf was emptied and filled again
// and when the leaf hangs from its node's tail.
TEST(IndexTreeTest, BoundsThatGrowOnRemoveAndInsertSplitTheirNodes) {
    testlib::MemoryPageStore store(kRoot, kOwner);
    schema::RealIndexDef idx = LongIndex(false);
    IndexTree tree(store, idx, kOwner);
    std::mt19937 rng(11);
    std::map<std::string, int> live;  // text -> row number
    auto random_text = [&](int i) {
        size_t length = (rng() % 4 == 0) ? 2 + rng() % 4 : 120 + rng() % 130;
        std::string s(length, 'a');
        for (char& c : s) c = static_cast<char>('a' + rng() % 26);
        return s + std::to_string(i);
    };
    int next = 0;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 1500; ++i, ++next) {
            std::string s = random_text(next);
            ASSERT_TRUE(tree.Insert(TextKey(s), RowOf(next)).ok()) << "insert " << next;
            live[s] = next;
        }
        // Remove whole runs of neighbouring keys, so leaves lose their last entries and empty out.
        std::vector<std::string> keys;
        for (const auto& [text, row] : live) keys.push_back(text);
        for (size_t k = rng() % 7; k < keys.size(); k += 1 + rng() % 3) {
            size_t run = 1 + rng() % 40;
            for (size_t r = 0; r < run && k < keys.size(); ++r, ++k) {
                ASSERT_TRUE(tree.Remove(TextKey(keys[k]), RowOf(live[keys[k]])).ok()) << "remove " << keys[k];
                live.erase(keys[k]);
            }
        }
        auto problems = tree.CheckStructure();
        ASSERT_TRUE(problems.empty()) << "round " << round << ": " << problems.front();
    }
    auto all = Entries(tree);
    EXPECT_EQ(all.size(), live.size());
    EXPECT_TRUE(Sorted(all));

    // Emptied completely, the tree is its root again, an empty leaf, and grows anew from it.
    for (const auto& [text, row] : live) ASSERT_TRUE(tree.Remove(TextKey(text), RowOf(row)).ok()) << text;
    EXPECT_TRUE(tree.CheckStructure().empty());
    EXPECT_EQ(Depth(store), 0);
    EXPECT_TRUE(Entries(tree).empty());
    for (int i = 0; i < 800; ++i, ++next)
        ASSERT_TRUE(tree.Insert(TextKey(random_text(next)), RowOf(next)).ok());
    auto problems = tree.CheckStructure();
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(Entries(tree).size(), 800u);
}

}  // namespace
}  // namespace jet::index

namespace jet::index {
namespace {

// A tree kept between changes takes keys close to the last one without descending from the root.
// Whatever it does, every page must come out as a tree that descends for each change (its kept
// pages dropped before each) makes it: keys in order, runs of close keys, keys anywhere, runs of
// removals that empty leaves and lower their bounds, and lookups between the changes.
TEST(IndexTreeTest, KeptTreeChangesPagesAsAFreshDescentDoes) {
    testlib::MemoryPageStore kept_store(kRoot, kOwner), fresh_store(kRoot, kOwner);
    const schema::RealIndexDef idx = LongIndex(false);
    IndexTree kept(kept_store, idx, kOwner), fresh(fresh_store, idx, kOwner);
    std::mt19937 rng(5);
    std::multimap<std::string, int> live;
    auto text = [&](const std::string& base) {
        std::string s = base;
        s.append(rng() % 4 == 0 ? 1 + rng() % 3 : 60 + rng() % 90, static_cast<char>('a' + rng() % 26));
        return s;
    };
    auto insert = [&](const std::string& s, int row) {
        auto a = kept.Insert(TextKey(s), RowOf(row));
        fresh.DropCache();
        auto b = fresh.Insert(TextKey(s), RowOf(row));
        ASSERT_TRUE(a.ok() && b.ok()) << s;
        EXPECT_EQ(*a, *b) << s;
        live.emplace(s, row);
    };
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 300; ++i, ++next) {
            char ordered[16];
            std::snprintf(ordered, sizeof ordered, "m%06d", next);  // ascending, like AutoNumber keys
            insert(ordered, next);
        }
        for (int run = 0; run < 30; ++run) {
            std::string base(1, static_cast<char>('a' + rng() % 26));
            base += static_cast<char>('a' + rng() % 26);
            for (int i = 0; i < 12; ++i, ++next) insert(text(base), next);  // a cluster
            insert(text(""), next++);                                       // anywhere
        }
        std::vector<std::pair<std::string, int>> entries(live.begin(), live.end());
        for (size_t k = rng() % 5; k < entries.size(); k += 2 + rng() % 60) {
            for (size_t r = 0, n = 1 + rng() % 30; r < n && k < entries.size(); ++r, ++k) {
                const auto& [s, row] = entries[k];
                ASSERT_TRUE(kept.Remove(TextKey(s), RowOf(row)).ok()) << s;
                fresh.DropCache();
                ASSERT_TRUE(fresh.Remove(TextKey(s), RowOf(row)).ok()) << s;
                auto range = live.equal_range(s);
                for (auto it = range.first; it != range.second; ++it) {
                    if (it->second == row) {
                        live.erase(it);
                        break;
                    }
                }
                // The entry just removed (maybe a leaf's last, whose bound went down with it) and a
                // key just above it, looked up and added again, land by the bounds as they are now.
                if (r % 4 == 0) {
                    auto found = kept.Find(TextKey(s));
                    ASSERT_TRUE(found.ok());
                    EXPECT_EQ(found->size(), live.count(s)) << s;
                    insert(s, row);
                }
                if (r % 4 == 1) insert(s + "a", next++);
            }
        }
        ASSERT_TRUE(kept_store.pages() == fresh_store.pages()) << "round " << round;
        auto problems = kept.CheckStructure();
        ASSERT_TRUE(problems.empty()) << problems.front();
        for (int probe = 0; probe < 200; ++probe) {
            auto it = std::next(live.begin(), static_cast<std::ptrdiff_t>(rng() % live.size()));
            auto found = kept.Find(TextKey(it->first));
            ASSERT_TRUE(found.ok());
            EXPECT_EQ(found->size(), live.count(it->first));
            EXPECT_TRUE(kept.Contains(TextKey(it->first)).value());
        }
    }
    EXPECT_GE(Depth(kept_store), 2);
    EXPECT_EQ(Entries(kept).size(), live.size());
}

}  // namespace
}  // namespace jet::index
