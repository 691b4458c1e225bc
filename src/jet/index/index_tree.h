// jet/index/index_tree.h
// One index's B-tree on its pages: ordered iteration, lookup, insertion with page splits, removal.
// The root page never changes: when the root overflows, its entries move to new child pages and
// the root becomes a node above them, so the TDEF's root pointer stays valid. Leaves stay linked
// in key order through their prev/next pointers, nodes name each child but the last by that
// child's greatest entry and the last one by the child-tail pointer, as Jet writes them.
//
// A change is computed on page copies first and written only when every page it needs (including
// new ones) is in hand, so a failed allocation leaves the index as it was. The tree keeps the
// pages it read; while it lives, nobody else may change this index's pages.
//
// Usage by the writer: see table_indexes.h, which runs this for every index of a table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/index/index_page.h"
#include "jet/index/index_page_store.h"
#include "jet/index/key_encoder.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"

namespace jet::index {

struct IndexEntry {
    Key key;
    schema::RowPointer row;
};

class IndexTree {
 public:
    // `owner_tdef_page` is written into every page header (the table's first TDEF page).
    IndexTree(IndexPageStore& store, const schema::RealIndexDef& index, uint32_t owner_tdef_page);
    IndexTree(const IndexTree&) = delete;
    IndexTree& operator=(const IndexTree&) = delete;

    // Calls `visit` for every entry in index order (the leaf chain from the leftmost leaf);
    // `visit` returns false to stop. A damaged page or a chain that loops is kUnrecognizedFormat.
    Status ForEachEntry(const std::function<bool(const IndexEntry&)>& visit);
    // The same for the rows alone, without copying any key.
    Status ForEachRow(const std::function<bool(schema::RowPointer)>& visit);
    // The number of entries, counted from the end bitmaps of the leaves along the leaf chain (the
    // leaves are neither decoded nor kept). Damage as for ForEachEntry: a leaf whose bitmap marks an
    // end outside its entry area, a chain that loops or reaches a node page.
    Result<size_t> CountEntries();
    // The rows whose entry has exactly these key bytes, in index order.
    Result<std::vector<schema::RowPointer>> Find(const Key& key);
    // Whether any entry has these key bytes (for a row other than `except`, when given).
    Result<bool> Contains(const Key& key, const schema::RowPointer* except = nullptr);

    // Adds the entry. Returns true when no entry had these key bytes before (the unique-entry
    // count grows). kDuplicateKey (3022) when the index is unique and the key is present (the
    // caller exempts all-Null keys by passing unique_check = false); kInvalidOperation when this
    // exact entry is already there; kNotSupported when the key is longer than format::kMaxKeySize.
    Result<bool> Insert(const Key& key, schema::RowPointer row, bool unique_check = true);
    // Removes the entry; kItemNotFound when it is not there. A page that becomes empty leaves the
    // tree: it is taken out of its level's prev/next chain and out of its parent (a parent emptied
    // that way follows, up to the root, which stays and becomes an empty leaf). Every node entry
    // keeps naming its child's greatest entry. The pages taken out go back to the store
    // (IndexPageStore::ReleaseIndexPage), except while it holds the writes of a transaction.
    Status Remove(const Key& key, schema::RowPointer row);

    // Structural problems found by walking the whole tree (page types, owners, levels, order inside
    // and across pages, node entries vs. their children, leaf chain). With `owned_pages` (the index's
    // usage map), also every tree page missing from it: the allocator would hand such a page out
    // again. Empty when sound.
    std::vector<std::string> CheckStructure(const std::set<uint32_t>* owned_pages = nullptr);

    const schema::RealIndexDef& definition() const { return index_; }
    // Reads and writes go through `store` from now on; the pages kept stay (the same file seen
    // through another door, such as one write batch per operation).
    void UseStore(IndexPageStore& store) { store_ = &store; }
    // Forgets the pages kept: needed when changes made through this tree were not written after
    // all (a write batch dropped), or the pages were changed by someone else. Changes not yet
    // written by WriteDeferred are lost with them.
    void DropCache() {
        pages_.clear();
        deferred_.clear();
        deferred_mark_.clear();
        ++nodes_version_;
    }
    // While the store holds writes (HoldsWrites), a change leaves its pages decoded here instead of
    // encoding them at once; this writes each such page once. A failure of a change made while
    // deferring leaves the tree unusable until DropCache: the caller drops the whole transaction.
    Status WriteDeferred();
    bool has_deferred() const { return !deferred_.empty(); }

 private:
    using PageMap = std::unordered_map<uint32_t, IndexPage>;
    // The pages one change works on, taken out of the cache with their map nodes, so that putting
    // them back allocates nothing. Pointers to the pages stay valid while the change runs.
    class Pending {
     public:
        IndexPage* find(uint32_t number) {
            for (PageMap::node_type& node : nodes_)
                if (node.key() == number) return &node.mapped();
            return nullptr;
        }
        IndexPage& at(uint32_t number) { return *find(number); }
        bool contains(uint32_t number) { return find(number) != nullptr; }
        void add(PageMap::node_type node) { nodes_.push_back(std::move(node)); }
        // Forgets the pages not put back (a change that failed is read again from the store).
        void clear() { nodes_.clear(); }
        std::vector<PageMap::node_type>& nodes() { return nodes_; }

     private:
        std::vector<PageMap::node_type> nodes_;
    };
    struct PathStep {
        uint32_t page;
        size_t child_slot;  // entry index in the node, or entries.size() for the child tail
    };
    // The leaf the last descent reached, the path to it, and the range of entries the nodes on that
    // path send there: (low, high], either end open when absent. While no node page changed since
    // (nodes_version_), an entry inside that range reaches the same leaf by the same path, so the
    // next insert or lookup there (keys added in order, or close together) needs no descent.
    // Changes to the leaf itself do not move the range; splits, bounds raised or lowered, removals
    // and failed changes do.
    struct Finger {
        bool valid = false;
        uint64_t version = 0;
        uint32_t leaf = 0;
        std::vector<PathStep> path;
        bool has_low = false, has_high = false;
        std::vector<uint8_t> low, high;
    };
    // Whether `entry` (key + row pointer bytes) reaches the finger's leaf.
    bool FingerHolds(const std::vector<uint8_t>& entry) const;
    Result<const IndexPage*> Page(uint32_t page_number);
    // The leftmost leaf, reached through the first child of every node.
    Result<uint32_t> FirstLeaf();
    // Walks the leaf chain for ForEachEntry and ForEachRow: each entry's bytes as stored.
    Status ForEachEntryBytes(const std::function<bool(EntryBytes)>& visit);
    // Calls `visit` for the row of every entry with exactly these key bytes, in index order, until
    // it returns false.
    Status VisitKey(const Key& key, const std::function<bool(schema::RowPointer)>& visit);
    // Descends to the leaf where `entry` (key + row pointer bytes) belongs; `path` gets the nodes.
    Result<uint32_t> Descend(const std::vector<uint8_t>& entry, std::vector<PathStep>* path);
    // The page, moved from the cache into `pending` for changing.
    Result<IndexPage*> Edit(Pending& pending, uint32_t number);
    // A new page for the change (a split's new page or the root's new child).
    IndexPage& AddNew(Pending& pending, IndexPage page);
    // A changed page back into the cache.
    void PutBack(PageMap::node_type node);
    Status WritePending(Pending& pending);
    Status SetGreatestAbove(Pending& pending, const std::vector<PathStep>& path,
                            const std::vector<uint8_t>& greatest);
    Status Detach(Pending& pending, std::vector<PathStep> path);
    Status SplitOverfull(Pending& pending, uint32_t leaf_number, std::vector<PathStep>& path);

    IndexPageStore* store_;
    schema::RealIndexDef index_;
    uint32_t owner_;
    PageMap pages_;
    std::vector<uint32_t> detached_;  // pages the current removal took out of the tree
    // Pages in pages_ changed and not written yet: the list, and a mark by page number so that a
    // change that touches a page again does not list it twice.
    std::vector<uint32_t> deferred_;
    std::vector<bool> deferred_mark_;
    // Buffers of one change, kept so that a row change allocates nothing for them.
    Pending pending_;
    std::vector<PathStep> path_;
    std::vector<uint8_t> entry_, search_;
    Finger finger_;
    // Raised whenever a node page may change (and on anything that makes the kept pages doubtful),
    // which retires the finger.
    uint64_t nodes_version_ = 0;
};

}  // namespace jet::index
