// jet/engine/batch_index_store.h
// The index B-trees' view of one write operation: index pages are read and written through the
// operation's WriteBatch, and a new index page comes from the allocator and goes into the index's
// own usage map, so an index change is committed (or dropped) with the rest of the operation.
#pragma once

#include "jet/index/index_page_store.h"
#include "jet/storage/page_allocator.h"
#include "jet/storage/usage_map_writer.h"

namespace jet::engine {

class BatchIndexStore : public index::IndexPageStore {
 public:
    BatchIndexStore(storage::PageAllocator& allocator, storage::UsageMapWriter& maps)
        : allocator_(allocator), maps_(maps) {}

    Status ReadPage(uint32_t page_number, index::PageBytes& out) override;
    Status WritePage(uint32_t page_number, const index::PageBytes& bytes) override;
    Result<uint32_t> AllocateIndexPage(const schema::RealIndexDef& index) override;
    // Out of the index's usage map, and given back to the file once the operation is committed.
    Status ReleaseIndexPage(const schema::RealIndexDef& index, uint32_t page_number) override;
    bool HoldsWrites() const override { return allocator_.batch().holding(); }

 private:
    storage::PageAllocator& allocator_;
    storage::UsageMapWriter& maps_;
};

}  // namespace jet::engine
