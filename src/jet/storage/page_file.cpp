#include "jet/storage/page_file.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "jet/storage/commit_order.h"

namespace jet::storage {

namespace {
// Page files open in this process: several share one cache bound.
std::atomic<size_t> g_open_files{0};
}  // namespace

PageFile::PageFile(std::unique_ptr<RandomAccessFile> file, uint32_t page_count, bool writable)
    : file_(std::move(file)), page_count_(page_count), writable_(writable) {
    g_open_files.fetch_add(1, std::memory_order_relaxed);
}

size_t PageFile::CacheLimit() {
    const size_t open = g_open_files.load(std::memory_order_relaxed);
    if (open <= 1) return kMaxCachedPages;
    return std::max(kMinCachedPages, kSharedCachedPages / open);
}

Result<std::unique_ptr<PageFile>> PageFile::Open(FileSystem& fs, const std::string& path, OpenMode mode) {
    JET_ASSIGN_OR_RETURN(std::unique_ptr<RandomAccessFile> file, fs.Open(path, mode));
    return Wrap(std::move(file), mode != OpenMode::kReadOnly);
}

Result<std::unique_ptr<PageFile>> PageFile::Wrap(std::unique_ptr<RandomAccessFile> file, bool writable) {
    JET_ASSIGN_OR_RETURN(uint64_t size, file->Size());
    if (size % kPageSize != 0) {
        return Status::Error(ErrorNumber::kUnrecognizedFormat,
                             "file length " + std::to_string(size) + " is not a whole number of pages");
    }
    if (size / kPageSize > 0xFFFFFF) {
        return Status::Error(ErrorNumber::kUnrecognizedFormat, "file too large for a Jet 4 database");
    }
    return std::unique_ptr<PageFile>(
        new PageFile(std::move(file), static_cast<uint32_t>(size / kPageSize), writable));
}

std::shared_ptr<Page> PageFile::NewPage(uint32_t page_number) const {
    std::shared_ptr<Page> page;
    if (spare_.empty()) {
        page = std::make_shared<Page>();
    } else {
        page = std::move(spare_.back());
        spare_.pop_back();
    }
    page->number = page_number;
    return page;
}

void PageFile::Recycle(std::shared_ptr<Page>& page) const {
    if (page && page.use_count() == 1 && spare_.size() < CacheLimit()) spare_.push_back(std::move(page));
    page.reset();
}

void PageFile::EmptyCache() const {
    // The buffers nobody else reads serve the pages read next: a long scan then reads into the same
    // few megabytes instead of allocating (and the allocator tidying) a page buffer per page.
    const size_t limit = CacheLimit();
    for (auto& [number, cached] : cache_) {
        if (cached.page.use_count() == 1 && spare_.size() < limit)
            spare_.push_back(std::const_pointer_cast<Page>(std::move(cached.page)));
    }
    cache_.clear();
}

void PageFile::MakeRoom() const {
    const size_t limit = CacheLimit();
    const size_t target = limit - limit / 4;
    // Two rounds at most: the first clears the marks of the pages it keeps.
    for (int round = 0; round < 2 && cache_.size() > target; ++round) {
        for (auto it = cache_.begin(); it != cache_.end() && cache_.size() > target;) {
            if (it->second.used) {
                it->second.used = false;
                ++it;
                continue;
            }
            PageRef& page = it->second.page;
            if (page.use_count() == 1 && spare_.size() < limit)
                spare_.push_back(std::const_pointer_cast<Page>(std::move(page)));
            it = cache_.erase(it);
        }
    }
}

PageRef PageFile::CachePage(uint32_t page_number, PageRef page) const {
    auto it = cache_.find(page_number);
    if (it == cache_.end()) {
        if (cache_.size() >= CacheLimit()) MakeRoom();
        cache_.emplace(page_number, Cached{std::move(page), false});
        return nullptr;
    }
    PageRef displaced = std::move(it->second.page);
    it->second.page = std::move(page);
    return displaced;
}

Result<PageRef> PageFile::ReadPage(uint32_t page_number) const {
    if (!held_.empty()) {
        if (auto it = held_.find(page_number); it != held_.end()) return PageRef(it->second);
    }
    if (auto it = cache_.find(page_number); it != cache_.end()) {
        it->second.used = true;
        return it->second.page;
    }
    if (page_number >= page_count_) {
        return Status::Corrupt(
            page_number, "page number past the end of the file (" + std::to_string(page_count_) + " pages)");
    }
    std::shared_ptr<Page> page = NewPage(page_number);
    JET_RETURN_IF_ERROR(file_->ReadAt(static_cast<uint64_t>(page_number) * kPageSize, page->bytes));
    CachePage(page_number, page);
    return PageRef(std::move(page));
}

Status PageFile::WritePage(uint32_t page_number, std::span<const uint8_t, kPageSize> bytes) {
    if (!writable_) return Status::Error(ErrorNumber::kPermissionDenied, "database opened read-only");
    if (page_number > page_count_) {
        return Status::Error(ErrorNumber::kInvalidOperation,
                             "page " + std::to_string(page_number) + " would leave a gap in the file");
    }
    if (holding_) {
        std::shared_ptr<Page>& held = held_[page_number];
        // A page nobody else still reads is overwritten in place.
        if (!held || held.use_count() > 1) held = NewPage(page_number);
        std::copy(bytes.begin(), bytes.end(), held->bytes.begin());
        if (page_number == page_count_) ++page_count_;
        return Status::OK();
    }
    JET_RETURN_IF_ERROR(file_->WriteAt(static_cast<uint64_t>(page_number) * kPageSize, bytes));
    if (page_number == page_count_) ++page_count_;
    std::shared_ptr<Page> page = NewPage(page_number);
    std::copy(bytes.begin(), bytes.end(), page->bytes.begin());
    CachePage(page_number, std::move(page));
    return Status::OK();
}

Status PageFile::PutPage(std::shared_ptr<Page>& page) {
    if (!writable_) return Status::Error(ErrorNumber::kPermissionDenied, "database opened read-only");
    const uint32_t page_number = page->number;
    if (page_number > page_count_) {
        return Status::Error(ErrorNumber::kInvalidOperation,
                             "page " + std::to_string(page_number) + " would leave a gap in the file");
    }
    if (holding_) {
        std::swap(held_[page_number], page);
        if (page_number == page_count_) ++page_count_;
        if (page && page.use_count() > 1) page.reset();
        return Status::OK();
    }
    JET_RETURN_IF_ERROR(file_->WriteAt(static_cast<uint64_t>(page_number) * kPageSize, page->bytes));
    if (page_number == page_count_) ++page_count_;
    PageRef displaced = CachePage(page_number, std::move(page));
    // A cached page is never changed while anyone reads it; one nobody reads any more may be reused.
    if (displaced && displaced.use_count() == 1) page = std::const_pointer_cast<Page>(displaced);
    return Status::OK();
}

PageFile::~PageFile() {
    // Last chance for the sync a kOnClose file owes; a failure here has nobody left to tell.
    if (sync_owed_) (void)file_->Sync();
    g_open_files.fetch_sub(1, std::memory_order_relaxed);
}

Status PageFile::Sync() {
    Status status = file_->Sync();
    if (status.ok()) sync_owed_ = false;
    return status;
}

Status PageFile::CommitDone() {
    if (holding_) return Status::OK();  // the transaction completes at WriteHeld
    if (sync_policy_ == SyncPolicy::kEveryCommit) return Sync();
    sync_owed_ = true;
    return Status::OK();
}

void PageFile::Hold() {
    assert(!holding_);
    holding_ = true;
    held_base_ = page_count_;
}

Status PageFile::WriteHeld() {
    std::vector<std::pair<int64_t, uint32_t>> order;
    order.reserve(held_.size());
    for (const auto& [number, page] : held_)
        order.emplace_back(CommitOrder(number, page->bytes, held_base_), number);
    std::sort(order.begin(), order.end());
    holding_ = false;
    const uint32_t target_count = page_count_;
    page_count_ = held_base_;
    Status status;
    for (const auto& [cls, number] : order) {
        std::shared_ptr<Page>& page = held_[number];
        status = file_->WriteAt(static_cast<uint64_t>(number) * kPageSize, page->bytes);
        if (!status.ok()) break;
        if (number >= page_count_) page_count_ = number + 1;
        CachePage(number, std::move(page));
    }
    held_.clear();
    if (!status.ok()) return status;
    page_count_ = target_count;
    return order.empty() ? Status::OK() : CommitDone();
}

std::shared_ptr<Page> PageFile::HeldForChange(uint32_t page_number, long other_refs) const {
    if (!holding_) return nullptr;
    auto it = held_.find(page_number);
    if (it == held_.end() || it->second.use_count() != 1 + other_refs) return nullptr;
    return it->second;
}

void PageFile::DropHeld() {
    held_.clear();
    holding_ = false;
    page_count_ = held_base_;
}

}  // namespace jet::storage
