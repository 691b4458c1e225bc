// jet/index/page_file_store.h
// IndexPageStore over the engine's page file. Reading needs nothing more; writing needs a way to
// get new index pages, which the writer supplies as `allocate` (take a free page or append one,
// clear it in the global free map, add it to the index's usage map). Without it, a change that
// needs a new page fails with kNotSupported and writes nothing.
#pragma once

#include <functional>

#include "jet/index/index_page_store.h"
#include "jet/storage/page_file.h"

namespace jet::index {

class PageFileIndexStore : public IndexPageStore {
 public:
    using Allocator = std::function<Result<uint32_t>(const schema::RealIndexDef&)>;
    explicit PageFileIndexStore(storage::PageFile& file, Allocator allocate = nullptr)
        : file_(file), allocate_(std::move(allocate)) {}

    Status ReadPage(uint32_t page_number, PageBytes& out) override;
    // kNotSupported when the file is open read-only.
    Status WritePage(uint32_t page_number, const PageBytes& bytes) override;
    Result<uint32_t> AllocateIndexPage(const schema::RealIndexDef& index) override;

 private:
    storage::PageFile& file_;
    Allocator allocate_;
};

}  // namespace jet::index
