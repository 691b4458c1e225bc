#include "jet/storage/write_batch.h"

#include <algorithm>
#include <vector>

#include "jet/storage/commit_order.h"

namespace jet::storage {

namespace {

// Page buffers of finished batches, for the next ones: a batch per saved row would otherwise
// allocate and free several 4 KiB buffers per row, and every such allocation makes the allocator
// tidy its small free lists first.
constexpr size_t kSparePages = 64;
thread_local std::vector<std::unique_ptr<PageBytes>> spare_pages;

std::unique_ptr<PageBytes> NewPage() {
    if (spare_pages.empty()) return std::make_unique<PageBytes>();
    std::unique_ptr<PageBytes> page = std::move(spare_pages.back());
    spare_pages.pop_back();
    return page;
}

}  // namespace

WriteBatch::WriteBatch(PageFile& file) : file_(file), file_page_count_(file.page_count()) {}

Result<const PageBytes*> WriteBatch::Read(uint32_t page_number) {
    if (auto it = dirty_.find(page_number); it != dirty_.end()) {
        return static_cast<const PageBytes*>(it->second.get());
    }
    if (auto it = held_.find(page_number); it != held_.end()) return &it->second->bytes;
    JET_ASSIGN_OR_RETURN(PageRef page, file_.ReadPage(page_number));
    const PageBytes* bytes = &page->bytes;
    held_.emplace(page_number, std::move(page));
    return bytes;
}

Result<PageBytes*> WriteBatch::Modify(uint32_t page_number) {
    if (auto it = dirty_.find(page_number); it != dirty_.end()) return it->second.get();
    JET_ASSIGN_OR_RETURN(const PageBytes* current, Read(page_number));
    std::unique_ptr<PageBytes> copy = NewPage();
    *copy = *current;
    PageBytes* raw = copy.get();
    dirty_.emplace(page_number, std::move(copy));
    return raw;
}

uint32_t WriteBatch::Append(PageBytes** bytes) {
    uint32_t number = page_count();
    std::unique_ptr<PageBytes> page = NewPage();
    page->fill(0);
    *bytes = page.get();
    dirty_.emplace(number, std::move(page));
    ++appended_;
    return number;
}

void WriteBatch::AllowEarly(uint32_t page_number, EarlyTest early) { early_[page_number] = std::move(early); }

Status WriteBatch::Commit() {
    std::vector<std::pair<int64_t, uint32_t>> order;
    order.reserve(dirty_.size());
    for (const auto& [number, bytes] : dirty_) {
        int64_t key = CommitOrder(number, *bytes, file_page_count_);
        // Held pages reach the file in the transaction's own order: nothing to decide here.
        if (auto e = early_.find(number);
            e != early_.end() && number < file_page_count_ && !file_.holding()) {
            auto stored = file_.ReadPage(number);
            if (stored.ok() && e->second((*stored)->bytes, *bytes)) key = EarlyCommitOrder(number);
        }
        order.emplace_back(key, number);
    }
    std::sort(order.begin(), order.end());
    // The pages read are no longer needed; while the page file holds writes, a page nobody else
    // reads any more is then overwritten in place instead of copied anew.
    held_.clear();
    Status status;
    for (const auto& [cls, number] : order) {
        status = file_.WritePage(number, *dirty_[number]);
        if (!status.ok()) break;
    }
    if (status.ok() && !order.empty()) status = file_.CommitDone();
    Discard();
    return status;
}

void WriteBatch::Discard() {
    for (auto& [number, page] : dirty_)
        if (spare_pages.size() < kSparePages) spare_pages.push_back(std::move(page));
    dirty_.clear();
    early_.clear();
    held_.clear();
    file_page_count_ = file_.page_count();
    appended_ = 0;
}

}  // namespace jet::storage
