/*
 * Copies index pages between the caller's buffers and the engine's page file, and passes requests
 * for new pages to the allocator given at construction.
 */
#include "jet/index/page_file_store.h"

#include <algorithm>

namespace jet::index {

Status PageFileIndexStore::ReadPage(uint32_t page_number, PageBytes& out) {
    JET_ASSIGN_OR_RETURN(storage::PageRef page, file_.ReadPage(page_number));
    std::copy(page->bytes.begin(), page->bytes.end(), out.begin());
    return Status::OK();
}

Status PageFileIndexStore::WritePage(uint32_t page_number, const PageBytes& bytes) {
    if (!file_.writable())
        return Status::Error(ErrorNumber::kNotSupported, "index pages of a read-only file");
    return file_.WritePage(page_number, std::span<const uint8_t, format::kPageSize>(bytes));
}

Result<uint32_t> PageFileIndexStore::AllocateIndexPage(const schema::RealIndexDef& index) {
    // Calling an empty std::function would throw, so a store built without an allocator returns an
    // error instead.
    if (!allocate_) return Status::Error(ErrorNumber::kNotSupported, "no page allocator for index pages");
    return allocate_(index);
}

}  // namespace jet::index
