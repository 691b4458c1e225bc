// testlib/engine/memory_page_store.h
// Index pages in memory for the index tests: counts writes and can refuse allocations, so tests
// can show that a rejected change writes nothing.
#pragma once

#include <algorithm>
#include <map>

#include "jet/index/index_page.h"
#include "jet/index/index_page_store.h"

namespace testlib {

class MemoryPageStore : public jet::index::IndexPageStore {
 public:
    // A store holding an empty root leaf at `root` owned by table `owner`.
    MemoryPageStore(uint32_t root, uint32_t owner) : next_page_(root + 1) { AddRoot(root, owner); }
    MemoryPageStore() = default;
    // Another empty root leaf; new pages are numbered after the highest page held.
    void AddRoot(uint32_t root, uint32_t owner) {
        jet::index::IndexPage page;
        page.number = root;
        page.owner = owner;
        pages_[root] = jet::index::EncodeIndexPage(page);
        next_page_ = std::max(next_page_, root + 1);
    }
    // A page as it is in a file (copied from an Access-made database, say).
    void Put(uint32_t number, const jet::index::PageBytes& bytes) {
        pages_[number] = bytes;
        next_page_ = std::max(next_page_, number + 1);
    }
    jet::Status ReadPage(uint32_t page_number, jet::index::PageBytes& out) override {
        auto it = pages_.find(page_number);
        if (it == pages_.end()) return jet::Status::Corrupt(page_number, "no such page");
        out = it->second;
        return jet::Status::OK();
    }
    jet::Status WritePage(uint32_t page_number, const jet::index::PageBytes& bytes) override {
        ++writes;
        pages_[page_number] = bytes;
        return jet::Status::OK();
    }
    jet::Result<uint32_t> AllocateIndexPage(const jet::schema::RealIndexDef&) override {
        if (allocations_left == 0) return jet::Status::IoError("disk full");
        if (allocations_left > 0) --allocations_left;
        ++allocations;
        return next_page_++;
    }
    jet::index::PageBytes& raw(uint32_t page) { return pages_.at(page); }
    // Puts back pages saved with pages(), as a dropped write batch leaves the file.
    void Restore(const std::map<uint32_t, jet::index::PageBytes>& pages) { pages_ = pages; }
    const std::map<uint32_t, jet::index::PageBytes>& pages() const { return pages_; }

    int writes = 0;
    int allocations = 0;
    int allocations_left = -1;  // -1 = unlimited

 private:
    std::map<uint32_t, jet::index::PageBytes> pages_;
    uint32_t next_page_ = 1;
};

}  // namespace testlib
