// jet/index/index_page_store.h
// What an index B-tree needs from the page file: read a page, write a page, and get a new page for
// one index. The engine adapts its page file and allocator to this; tests use pages in memory.
//
// For the writer (engine/DatabaseFile): implement AllocateIndexPage so that the new page is taken
// from the global free map (or appended at the end of the file) AND recorded in the index's own
// usage map (RealIndexDef::usage_map); the tree writes the page's whole 4096 bytes itself.
#pragma once

#include <array>
#include <cstdint>

#include "jet/index/index_page_format.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"

namespace jet::index {

using PageBytes = std::array<uint8_t, format::kPageSize>;

class IndexPageStore {
 public:
    virtual ~IndexPageStore() = default;
    // The page's current bytes (including writes made through this store). A page past the end of
    // the file is kUnrecognizedFormat.
    virtual Status ReadPage(uint32_t page_number, PageBytes& out) = 0;
    // Replaces the page's bytes. REQUIRES: the page belongs to an index being changed.
    virtual Status WritePage(uint32_t page_number, const PageBytes& bytes) = 0;
    // A page that no one uses, now owned by `index` (listed in its usage map). Its contents are
    // undefined until the tree writes it.
    virtual Result<uint32_t> AllocateIndexPage(const schema::RealIndexDef& index) = 0;
    // A page the index's tree no longer uses (taken out of it after its last entry went). The store
    // may give it back to the file; by default it stays the index's, unreferenced.
    virtual Status ReleaseIndexPage(const schema::RealIndexDef& /*index*/, uint32_t /*page_number*/) {
        return Status::OK();
    }
    // True while the pages written are held for a transaction: a tree may then keep the pages it
    // changed decoded and write each once, at IndexTree::WriteDeferred.
    virtual bool HoldsWrites() const { return false; }
};

}  // namespace jet::index
