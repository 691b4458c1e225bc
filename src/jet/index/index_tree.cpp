#include "jet/index/index_tree.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace jet::index {
namespace {

// No Jet index is deeper than this; a deeper descent means the pages form a loop.
constexpr size_t kMaxDepth = 32;

using Bytes = std::vector<uint8_t>;

// Key + row pointer of a node entry (the bound of its child's subtree).
EntryBytes NodeBound(EntryBytes entry) { return entry.first(entry.size() - format::kChildPointerSize); }

Bytes NodeEntry(EntryBytes bound, uint32_t child) {
    Bytes e(bound.begin(), bound.end());
    for (int shift = 24; shift >= 0; shift -= 8) e.push_back(static_cast<uint8_t>(child >> shift));
    return e;
}

bool StartsWithKey(EntryBytes entry, const Key& key) {
    return entry.size() == key.size() + format::kRowPointerSize &&
           std::equal(key.begin(), key.end(), entry.begin());
}

// Where a run of entries is split: the first index at which the bytes before it reach half.
size_t SplitPoint(const EntryList& entries, size_t min_left) {
    const size_t total = entries.byte_size();
    size_t acc = 0, m = 0;
    while (m < entries.size() && acc < total / 2) acc += entries[m++].size();
    return std::clamp(m, min_left, entries.size() - 1);
}

std::string PageName(uint32_t page) { return "page " + std::to_string(page); }

}  // namespace

IndexTree::IndexTree(IndexPageStore& store, const schema::RealIndexDef& index, uint32_t owner_tdef_page)
    : store_(&store), index_(index), owner_(owner_tdef_page) {}

Result<const IndexPage*> IndexTree::Page(uint32_t page_number) {
    auto it = pages_.find(page_number);
    if (it != pages_.end()) return &it->second;
    if (page_number == 0) return Status::Corrupt(index_.root_page, "index points at page 0");
    PageBytes bytes;
    JET_RETURN_IF_ERROR(store_->ReadPage(page_number, bytes));
    JET_ASSIGN_OR_RETURN(IndexPage page, DecodeIndexPage(page_number, bytes));
    return &pages_.emplace(page_number, std::move(page)).first->second;
}

bool IndexTree::FingerHolds(const Bytes& entry) const {
    if (!finger_.valid || finger_.version != nodes_version_) return false;
    if (finger_.has_low && !EntryLess(finger_.low, entry)) return false;
    return !finger_.has_high || !EntryLess(finger_.high, entry);
}

Result<uint32_t> IndexTree::Descend(const Bytes& entry, std::vector<PathStep>* path) {
    Finger& finger = finger_;
    if (FingerHolds(entry)) {
        if (path != nullptr) path->insert(path->end(), finger.path.begin(), finger.path.end());
        return finger.leaf;
    }
    finger.valid = false;
    finger.path.clear();
    finger.has_low = finger.has_high = false;
    uint32_t current = index_.root_page;
    for (size_t depth = 0; depth <= kMaxDepth; ++depth) {
        JET_ASSIGN_OR_RETURN(const IndexPage* page, Page(current));
        if (page->leaf) {
            finger.leaf = current;
            finger.version = nodes_version_;
            finger.valid = true;
            if (path != nullptr) path->insert(path->end(), finger.path.begin(), finger.path.end());
            return current;
        }
        // The first node entry whose bound (the entry without its child pointer) is not below `entry`.
        size_t slot = page->entries.LowerBound(entry, format::kChildPointerSize);
        uint32_t child;
        bool bounded_above = false;
        if (slot < page->entries.size()) {
            child = NodeEntryChild(page->entries[slot]);
            bounded_above = true;
        } else if (page->tail != 0) {
            child = page->tail;
        } else if (!page->entries.empty()) {
            // A node without a tail: the last child takes everything beyond its bound.
            slot = page->entries.size() - 1;
            child = NodeEntryChild(page->entries[slot]);
        } else {
            return Status::Corrupt(current, "index node without children");
        }
        // The entries this node sends to the child: above the bound before it, up to its own.
        if (slot > 0) {
            EntryBytes low = NodeBound(page->entries[slot - 1]);
            if (!finger.has_low || EntryLess(finger.low, low)) finger.low.assign(low.begin(), low.end());
            finger.has_low = true;
        }
        if (bounded_above) {
            EntryBytes high = NodeBound(page->entries[slot]);
            if (!finger.has_high || EntryLess(high, finger.high))
                finger.high.assign(high.begin(), high.end());
            finger.has_high = true;
        }
        finger.path.push_back({current, slot});
        current = child;
    }
    return Status::Corrupt(index_.root_page, "index tree deeper than any Jet index");
}

Result<uint32_t> IndexTree::FirstLeaf() {
    uint32_t current = index_.root_page;
    for (size_t depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return Status::Corrupt(index_.root_page, "index tree deeper than any Jet index");
        JET_ASSIGN_OR_RETURN(const IndexPage* page, Page(current));
        if (page->leaf) return current;
        current = page->entries.empty() ? page->tail : NodeEntryChild(page->entries.front());
    }
}

Result<size_t> IndexTree::CountEntries() {
    JET_ASSIGN_OR_RETURN(uint32_t current, FirstLeaf());
    std::set<uint32_t> seen;
    PageBytes bytes;
    size_t count = 0;
    while (current != 0) {
        if (!seen.insert(current).second) return Status::Corrupt(current, "index leaf chain loops");
        // A leaf kept decoded (this tree's own, maybe changed) counts as it is; others as stored.
        if (auto it = pages_.find(current); it != pages_.end()) {
            if (!it->second.leaf) return Status::Corrupt(current, "index leaf chain reaches a node page");
            count += it->second.entries.size();
            current = it->second.next;
            continue;
        }
        JET_RETURN_IF_ERROR(store_->ReadPage(current, bytes));
        if (bytes[0] != format::kLeafPage || bytes[1] != 0x01) {
            return Status::Corrupt(current, bytes[0] == format::kNodePage
                                                ? "index leaf chain reaches a node page"
                                                : "not an index page");
        }
        JET_ASSIGN_OR_RETURN(size_t ends, CountEntryEnds(current, bytes));
        count += ends;
        current = LeafNextPage(bytes);
    }
    return count;
}

Status IndexTree::ForEachEntryBytes(const std::function<bool(EntryBytes)>& visit) {
    JET_ASSIGN_OR_RETURN(uint32_t current, FirstLeaf());
    std::set<uint32_t> seen;
    while (current != 0) {
        if (!seen.insert(current).second) return Status::Corrupt(current, "index leaf chain loops");
        JET_ASSIGN_OR_RETURN(const IndexPage* page, Page(current));
        if (!page->leaf) return Status::Corrupt(current, "index leaf chain reaches a node page");
        for (size_t i = 0; i < page->entries.size(); ++i) {
            if (!visit(page->entries[i])) return Status::OK();
        }
        current = page->next;
    }
    return Status::OK();
}

Status IndexTree::ForEachEntry(const std::function<bool(const IndexEntry&)>& visit) {
    return ForEachEntryBytes([&visit](EntryBytes e) {
        IndexEntry entry{Key(e.begin(), e.end() - format::kRowPointerSize), EntryRowPointer(e, 0)};
        return visit(entry);
    });
}

Status IndexTree::ForEachRow(const std::function<bool(schema::RowPointer)>& visit) {
    return ForEachEntryBytes([&visit](EntryBytes e) { return visit(EntryRowPointer(e, 0)); });
}

Status IndexTree::VisitKey(const Key& key, const std::function<bool(schema::RowPointer)>& visit) {
    std::vector<uint8_t>& search = search_;
    LeafEntryBytesInto(key, schema::RowPointer{0, 0}, &search);
    JET_ASSIGN_OR_RETURN(uint32_t current, Descend(search, nullptr));
    // Most keys end on the leaf they start on: the pages are remembered only from the second on.
    std::set<uint32_t> seen;
    for (bool first = true; current != 0; first = false) {
        if (!first && !seen.insert(current).second) return Status::Corrupt(current, "index leaf chain loops");
        JET_ASSIGN_OR_RETURN(const IndexPage* page, Page(current));
        if (!page->leaf) return Status::Corrupt(current, "index leaf chain reaches a node page");
        for (size_t i = page->entries.LowerBound(search); i < page->entries.size(); ++i) {
            if (!StartsWithKey(page->entries[i], key)) return Status::OK();
            if (!visit(EntryRowPointer(page->entries[i], 0))) return Status::OK();
        }
        current = page->next;
    }
    return Status::OK();
}

Result<std::vector<schema::RowPointer>> IndexTree::Find(const Key& key) {
    std::vector<schema::RowPointer> rows;
    JET_RETURN_IF_ERROR(VisitKey(key, [&rows](schema::RowPointer row) {
        rows.push_back(row);
        return true;
    }));
    return rows;
}

Result<bool> IndexTree::Contains(const Key& key, const schema::RowPointer* except) {
    bool found = false;
    JET_RETURN_IF_ERROR(VisitKey(key, [&](schema::RowPointer row) {
        found = except == nullptr || row != *except;
        return !found;
    }));
    return found;
}

Result<bool> IndexTree::Insert(const Key& key, schema::RowPointer row, bool unique_check) {
    if (key.size() > format::kMaxKeySize) {
        return Status::WithDescription(ErrorNumber::kNotSupported,
                                       "The index key is longer than an index page can hold.");
    }
    bool present = false;
    bool known = false;
    if (unique_check && index_.unique()) {
        JET_ASSIGN_OR_RETURN(present, Contains(key));
        if (present) return Status::Error(ErrorNumber::kDuplicateKey);
        known = true;
    }

    std::vector<uint8_t>& entry = entry_;
    LeafEntryBytesInto(key, row, &entry);
    std::vector<PathStep>& path = path_;
    path.clear();
    JET_ASSIGN_OR_RETURN(uint32_t leaf_number, Descend(entry, &path));
    Pending& pending = pending_;
    pending.clear();
    auto edit = [&](uint32_t number) { return Edit(pending, number); };

    size_t position;
    {
        JET_ASSIGN_OR_RETURN(const IndexPage* page, Page(leaf_number));
        position = page->entries.LowerBound(entry);
        const size_t n = page->entries.size();
        if (position < n && EntryEqual(page->entries[position], entry)) {
            return Status::WithDescription(ErrorNumber::kInvalidOperation,
                                           "The row is already in the index.");
        }
        if (!known) {
            // Equal keys sit side by side; only at a leaf's edge may the neighbour be on another leaf
            // (the first and the last leaf have none beyond their outer edge).
            const bool before = position > 0 && StartsWithKey(page->entries[position - 1], key);
            const bool after = position < n && StartsWithKey(page->entries[position], key);
            const bool open_before = position == 0 && page->prev != 0;
            const bool open_after = position == n && page->next != 0;
            if (before || after || (!open_before && !open_after)) {
                present = before || after;
            } else {
                JET_ASSIGN_OR_RETURN(present, Contains(key));
            }
        }
    }
    JET_ASSIGN_OR_RETURN(IndexPage * leaf, edit(leaf_number));
    leaf->entries.insert(position, entry);
    // A new last entry of the leaf is the bound above it: raised past an old bound, or lowered to it
    // where the leaf had been emptied and its bound left standing.
    if (position + 1 == leaf->entries.size()) JET_RETURN_IF_ERROR(SetGreatestAbove(pending, path, entry));

    JET_RETURN_IF_ERROR(SplitOverfull(pending, leaf_number, path));
    JET_RETURN_IF_ERROR(WritePending(pending));
    return !present;
}

// Makes `greatest`, the new greatest entry of the leaf at the end of `path`, the bound of every node
// entry whose subtree it now ends: the entry pointing at the leaf, and further up as long as the
// subtree changed is its node's last (a last bound entry of a node without tail, or the tail itself,
// which has no bound of its own while the bound above it covers the whole node).
Status IndexTree::SetGreatestAbove(Pending& pending, const std::vector<PathStep>& path,
                                   const std::vector<uint8_t>& greatest) {
    for (size_t k = path.size(); k-- > 0;) {
        const size_t slot = path[k].child_slot;
        // A child reached through the tail has no bound in this node: it stays as it is.
        const IndexPage* seen = pending.find(path[k].page);
        if (seen == nullptr) {
            JET_ASSIGN_OR_RETURN(seen, Page(path[k].page));
        }
        if (slot >= seen->entries.size()) continue;
        JET_ASSIGN_OR_RETURN(IndexPage * node, Edit(pending, path[k].page));
        node->entries.replace(slot, NodeEntry(greatest, NodeEntryChild(node->entries[slot])));
        if (slot + 1 != node->entries.size() || node->tail != 0) break;
    }
    return Status::OK();
}

// Splits every changed page on the path from the leaf up that no longer fits one page, bottom up;
// the root keeps its number by moving its entries down first.
Status IndexTree::SplitOverfull(Pending& pending, uint32_t leaf_number, std::vector<PathStep>& path) {
    uint32_t current = leaf_number;
    size_t depth = path.size();
    for (;;) {
        if (FitsOnePage(pending.at(current))) {
            // A page that fits may still have a parent that grew: a raised or lowered bound can be
            // longer than the one it replaced. Walk up to the next parent changed (one reached
            // through its tail may have been left as it was below one that changed).
            do {
                if (depth == 0) return Status::OK();
                current = path[depth - 1].page;
                --depth;
            } while (!pending.contains(current));
            continue;
        }
        ++nodes_version_;  // a split moves entries of the nodes above
        if (current == index_.root_page) {
            // The root keeps its number: its entries move down to a new child first.
            JET_ASSIGN_OR_RETURN(uint32_t child_number, store_->AllocateIndexPage(index_));
            IndexPage child = pending.at(current);
            child.number = child_number;
            child.prev = child.next = 0;
            IndexPage& root = pending.at(current);
            root.leaf = false;
            root.level = static_cast<uint8_t>((child.leaf ? 0 : child.level) + 1);
            root.entries.clear();
            root.tail = child_number;
            root.prev = root.next = 0;
            AddNew(pending, std::move(child));
            path.assign(1, PathStep{current, 0});
            depth = 1;
            current = child_number;
            continue;  // the child is split next round
        }
        JET_ASSIGN_OR_RETURN(uint32_t left_number, store_->AllocateIndexPage(index_));
        IndexPage& right = pending.at(current);
        IndexPage left;
        left.number = left_number;
        left.leaf = right.leaf;
        left.level = right.level;
        left.owner = owner_;
        size_t m = SplitPoint(right.entries, right.leaf ? 1 : 2);
        left.entries = right.entries.Slice(0, m);
        right.entries.EraseFront(m);
        Bytes left_bound;
        if (left.leaf) {
            left_bound.assign(left.entries.back().begin(), left.entries.back().end());
        } else {
            // The left node's last child becomes its tail; its bound goes up to the parent.
            EntryBytes bound = NodeBound(left.entries.back());
            left_bound.assign(bound.begin(), bound.end());
            left.tail = NodeEntryChild(left.entries.back());
            left.entries.pop_back();
        }
        // The new page goes before the old one on its level.
        left.prev = right.prev;
        left.next = current;
        right.prev = left_number;
        const uint32_t before = left.prev;
        AddNew(pending, std::move(left));
        if (before != 0) {
            JET_ASSIGN_OR_RETURN(IndexPage * prev_page, Edit(pending, before));
            prev_page->next = left_number;
        }
        JET_ASSIGN_OR_RETURN(IndexPage * parent, Edit(pending, path[depth - 1].page));
        size_t slot = path[depth - 1].child_slot;
        parent->entries.insert(slot, NodeEntry(left_bound, left_number));
        current = path[depth - 1].page;
        --depth;
    }
    return Status::OK();
}

Status IndexTree::Remove(const Key& key, schema::RowPointer row) {
    std::vector<uint8_t>& entry = entry_;
    LeafEntryBytesInto(key, row, &entry);
    std::vector<PathStep>& path = path_;
    path.clear();
    JET_ASSIGN_OR_RETURN(uint32_t leaf_number, Descend(entry, &path));
    JET_ASSIGN_OR_RETURN(const IndexPage* found, Page(leaf_number));
    const size_t position = found->entries.LowerBound(entry);
    if (position == found->entries.size() || !EntryEqual(found->entries[position], entry)) {
        return Status::Error(ErrorNumber::kItemNotFound, "index entry");
    }

    const bool was_last = position + 1 == found->entries.size();
    Pending& pending = pending_;
    pending.clear();
    JET_ASSIGN_OR_RETURN(IndexPage * leaf, Edit(pending, leaf_number));
    leaf->entries.erase(position);
    if (leaf->entries.empty() && leaf_number != index_.root_page) {
        // An empty page has no greatest entry to stand in its parent: it leaves the tree.
        detached_.clear();
        JET_RETURN_IF_ERROR(Detach(pending, path));
        JET_RETURN_IF_ERROR(WritePending(pending));
        // Once written, the pages that left the tree go back to the store (not while a transaction
        // holds the writes: its pages are written together later).
        if (!store_->HoldsWrites()) {
            for (uint32_t gone : detached_) {
                pages_.erase(gone);
                JET_RETURN_IF_ERROR(store_->ReleaseIndexPage(index_, gone));
            }
        }
        return Status::OK();
    }
    if (was_last && !leaf->entries.empty()) {
        Bytes bound(leaf->entries.back().begin(), leaf->entries.back().end());
        JET_RETURN_IF_ERROR(SetGreatestAbove(pending, path, bound));
    }
    JET_RETURN_IF_ERROR(SplitOverfull(pending, leaf_number, path));
    return WritePending(pending);
}

// Takes the empty page that `path` leads to out of the tree: out of its level's prev/next chain and
// out of its parent, whose greatest entry may change with it; a parent left without children goes the
// same way, up to the root, which stays and becomes an empty leaf. Each page taken out is listed in
// detached_ for Remove to give back to the store.
Status IndexTree::Detach(Pending& pending, std::vector<PathStep> path) {
    for (;;) {
        if (path.empty()) return Status::Corrupt(index_.root_page, "index page without a parent");
        const PathStep step = path.back();
        path.pop_back();
        JET_ASSIGN_OR_RETURN(IndexPage * parent, Edit(pending, step.page));
        const size_t count = parent->entries.size();
        const uint32_t gone =
            step.child_slot < count ? NodeEntryChild(parent->entries[step.child_slot]) : parent->tail;
        detached_.push_back(gone);
        {
            JET_ASSIGN_OR_RETURN(IndexPage * page, Edit(pending, gone));
            const uint32_t prev = page->prev, next = page->next;
            page->prev = page->next = 0;
            page->entries.clear();
            if (prev != 0) {
                JET_ASSIGN_OR_RETURN(IndexPage * p, Edit(pending, prev));
                p->next = next;
            }
            if (next != 0) {
                JET_ASSIGN_OR_RETURN(IndexPage * n, Edit(pending, next));
                n->prev = prev;
            }
        }
        std::optional<Bytes> new_greatest;  // set when the parent's greatest entry changed
        if (step.child_slot < count) {
            const bool last = step.child_slot + 1 == count && parent->tail == 0;
            parent->entries.erase(step.child_slot);
            if (last && !parent->entries.empty()) {
                EntryBytes b = NodeBound(parent->entries.back());
                new_greatest = Bytes(b.begin(), b.end());
            }
        } else if (count > 0) {
            // The tail went: the last child named by an entry becomes the tail, and its bound is
            // the node's greatest entry now.
            EntryBytes b = NodeBound(parent->entries.back());
            new_greatest = Bytes(b.begin(), b.end());
            parent->tail = NodeEntryChild(parent->entries.back());
            parent->entries.pop_back();
        } else {
            parent->tail = 0;
        }
        if (!parent->entries.empty() || parent->tail != 0) {
            if (new_greatest) JET_RETURN_IF_ERROR(SetGreatestAbove(pending, path, *new_greatest));
            return Status::OK();
        }
        if (step.page == index_.root_page) {
            parent->leaf = true;
            parent->level = 0;
            parent->tail = 0;
            return Status::OK();
        }
        // The parent is empty as well: the next round takes it out of the grandparent, whose step
        // leading to it is now path.back().
    }
}

Result<IndexPage*> IndexTree::Edit(Pending& pending, uint32_t number) {
    if (IndexPage* page = pending.find(number)) return page;
    JET_ASSIGN_OR_RETURN(const IndexPage* page, Page(number));
    if (!page->leaf) ++nodes_version_;
    // The page leaves the cache while it is changed; if the change fails it is read again.
    pending.add(pages_.extract(number));
    return &pending.nodes().back().mapped();
}

IndexPage& IndexTree::AddNew(Pending& pending, IndexPage page) {
    const uint32_t number = page.number;
    pages_.insert_or_assign(number, std::move(page));
    pending.add(pages_.extract(number));
    return pending.nodes().back().mapped();
}

void IndexTree::PutBack(PageMap::node_type node) {
    auto put = pages_.insert(std::move(node));
    if (!put.inserted) put.position->second = std::move(put.node.mapped());  // read again meanwhile
}

Status IndexTree::WritePending(Pending& pending) {
    for (PageMap::node_type& node : pending.nodes()) {
        // Every change splits what it overfills before it gets here; an entry area past the page would
        // be written over the neighbouring memory and then into the file.
        if (!FitsOnePage(node.mapped())) {
            pages_.clear();
            return Status::Corrupt(node.key(), "index page would overflow");
        }
    }
    if (store_->HoldsWrites()) {
        for (PageMap::node_type& node : pending.nodes()) {
            node.mapped().owner = owner_;
            const uint32_t number = node.key();
            if (number >= deferred_mark_.size())
                deferred_mark_.resize(std::max<size_t>(number + 1, 2 * deferred_mark_.size()));
            if (!deferred_mark_[number]) {
                deferred_mark_[number] = true;
                deferred_.push_back(number);
            }
            PutBack(std::move(node));
        }
        return Status::OK();
    }
    for (PageMap::node_type& node : pending.nodes()) {
        node.mapped().owner = owner_;
        Status s = store_->WritePage(node.key(), EncodeIndexPage(node.mapped()));
        if (!s.ok()) {
            pages_.clear();  // what is on disk is no longer known
            return s;
        }
    }
    for (PageMap::node_type& node : pending.nodes()) PutBack(std::move(node));
    return Status::OK();
}

Status IndexTree::WriteDeferred() {
    std::sort(deferred_.begin(), deferred_.end());
    for (uint32_t number : deferred_) {
        auto it = pages_.find(number);
        if (it == pages_.end())
            return Status::Corrupt(number, "changed index page lost before it was written");
        JET_RETURN_IF_ERROR(store_->WritePage(number, EncodeIndexPage(it->second)));
        deferred_mark_[number] = false;
    }
    deferred_.clear();
    return Status::OK();
}

std::vector<std::string> IndexTree::CheckStructure(const std::set<uint32_t>* owned_pages) {
    std::vector<std::string> problems;
    std::vector<uint32_t> leaves;  // in tree order
    std::set<uint32_t> seen;
    size_t leaf_depth = SIZE_MAX;

    // Checks the subtree at `number`: entries within (low, high], returns its greatest entry bytes.
    std::function<std::optional<Bytes>(uint32_t, const Bytes*, const Bytes*, size_t)> walk =
        [&](uint32_t number, const Bytes* low, const Bytes* high, size_t depth) -> std::optional<Bytes> {
        if (depth > kMaxDepth || !seen.insert(number).second) {
            problems.push_back(PageName(number) + ": reached twice or too deep (the tree loops)");
            return std::nullopt;
        }
        auto page_or = Page(number);
        if (!page_or.ok()) {
            problems.push_back(PageName(number) + ": " + page_or.status().ToString());
            return std::nullopt;
        }
        const IndexPage page = **page_or;
        if (page.owner != owner_) problems.push_back(PageName(number) + ": belongs to another table");
        if (page.leaf && page.level != 0) problems.push_back(PageName(number) + ": leaf with a level byte");
        std::optional<Bytes> previous;
        if (low != nullptr) previous = *low;
        for (size_t i = 0; i < page.entries.size(); ++i) {
            EntryBytes e = page.entries[i];
            EntryBytes view = page.leaf ? e : NodeBound(e);
            Bytes b(view.begin(), view.end());
            if (previous && !(*previous < b)) problems.push_back(PageName(number) + ": entries out of order");
            if (high != nullptr && *high < b)
                problems.push_back(PageName(number) + ": entry above its parent's bound");
            previous = b;
        }
        if (page.leaf) {
            if (leaf_depth == SIZE_MAX) leaf_depth = depth;
            if (depth != leaf_depth) problems.push_back(PageName(number) + ": leaves at different depths");
            leaves.push_back(number);
            if (page.entries.empty() && number != index_.root_page) {
                problems.push_back(PageName(number) + ": empty leaf in the tree");
            }
            if (page.entries.empty()) return std::nullopt;
            return Bytes(page.entries.back().begin(), page.entries.back().end());
        }
        if (page.entries.empty() && page.tail == 0)
            problems.push_back(PageName(number) + ": node without children");
        std::optional<Bytes> greatest;
        const Bytes* child_low = low;
        std::vector<Bytes> bounds;
        for (size_t i = 0; i < page.entries.size(); ++i) {
            EntryBytes bound = NodeBound(page.entries[i]);
            bounds.emplace_back(bound.begin(), bound.end());
        }
        for (size_t i = 0; i < page.entries.size(); ++i) {
            std::optional<Bytes> child_max =
                walk(NodeEntryChild(page.entries[i]), child_low, &bounds[i], depth + 1);
            if (child_max && *child_max != bounds[i]) {
                problems.push_back(PageName(number) + ": node entry " + std::to_string(i) +
                                   " is not the greatest entry of its child");
            }
            child_low = &bounds[i];
            greatest = bounds[i];
        }
        if (page.tail != 0) greatest = walk(page.tail, child_low, high, depth + 1);
        return greatest;
    };
    walk(index_.root_page, nullptr, nullptr, 0);
    if (owned_pages != nullptr) {
        for (uint32_t page : seen) {
            if (owned_pages->count(page) == 0)
                problems.push_back(PageName(page) + ": not in the index's usage map");
        }
    }

    // The leaf chain must run through the leaves in tree order.
    for (size_t i = 0; i < leaves.size(); ++i) {
        auto page_or = Page(leaves[i]);
        if (!page_or.ok()) continue;
        const IndexPage& page = **page_or;
        uint32_t want_prev = i == 0 ? 0 : leaves[i - 1];
        uint32_t want_next = i + 1 == leaves.size() ? 0 : leaves[i + 1];
        if (page.prev != want_prev || page.next != want_next) {
            problems.push_back(PageName(leaves[i]) + ": leaf chain pointers do not follow the tree order");
        }
    }
    return problems;
}

}  // namespace jet::index
