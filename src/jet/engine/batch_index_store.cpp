#include "jet/engine/batch_index_store.h"

namespace jet::engine {

Status BatchIndexStore::ReadPage(uint32_t page_number, index::PageBytes& out) {
    JET_ASSIGN_OR_RETURN(const storage::PageBytes* bytes, allocator_.batch().Read(page_number));
    out = *bytes;
    return Status::OK();
}

Status BatchIndexStore::WritePage(uint32_t page_number, const index::PageBytes& bytes) {
    // An index page is always written whole: what it held before need not be read.
    JET_ASSIGN_OR_RETURN(storage::PageBytes * page, allocator_.batch().Overwrite(page_number));
    *page = bytes;
    return Status::OK();
}

Result<uint32_t> BatchIndexStore::AllocateIndexPage(const schema::RealIndexDef& index) {
    storage::PageBytes* bytes = nullptr;
    JET_ASSIGN_OR_RETURN(uint32_t number, allocator_.Allocate(&bytes));
    JET_RETURN_IF_ERROR(maps_.Add(index.usage_map, number));
    return number;
}

Status BatchIndexStore::ReleaseIndexPage(const schema::RealIndexDef& index, uint32_t page_number) {
    JET_RETURN_IF_ERROR(maps_.Remove(index.usage_map, page_number));
    allocator_.Release(page_number);
    return Status::OK();
}

}  // namespace jet::engine
