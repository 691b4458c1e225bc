/*
 * Gathers changed pages in memory and hands them to the page file together. Modify, Overwrite and
 * Append put a page's buffer in dirty_; Read looks there before read_ and the file. Commit sorts
 * the changed pages by a key, puts them one by one and ends in Discard, which also drops an
 * abandoned batch. Both lists stay sorted by page number without duplicates, as the binary
 * searches need. Buffers belong to shared pages, so a pointer handed out survives growth of the
 * lists, but must not be used after Commit or Discard.
 */
#include "jet/storage/write_batch.h"

#include <algorithm>
#include <string>
#include <utility>

#include "jet/storage/commit_order.h"

namespace jet::storage {

namespace {

template <typename T>
auto LowerBound(T& list, uint32_t number) {
    return std::lower_bound(list.begin(), list.end(), number,
                            [](const auto& item, uint32_t n) { return item.number < n; });
}

}  // namespace

WriteBatch::WriteBatch(PageFile& file) : file_(file), file_page_count_(file.page_count()) {
    // A row written changes and reads a few pages: room for them at once instead of growing.
    dirty_.reserve(8);
    read_.reserve(8);
}

WriteBatch::Dirty* WriteBatch::FindDirty(uint32_t page_number) {
    auto it = LowerBound(dirty_, page_number);
    return it != dirty_.end() && it->number == page_number ? &*it : nullptr;
}

const WriteBatch::Dirty* WriteBatch::FindDirty(uint32_t page_number) const {
    auto it = LowerBound(dirty_, page_number);
    return it != dirty_.end() && it->number == page_number ? &*it : nullptr;
}

// REQUIRES: page_number is not in dirty_ yet. The address is taken before the page is moved into
// the list, and stays good when later inserts shift the entries.
PageBytes* WriteBatch::AddDirty(uint32_t page_number, std::shared_ptr<Page> page, bool in_place) {
    PageBytes* bytes = &page->bytes;
    dirty_.insert(LowerBound(dirty_, page_number), Dirty{page_number, std::move(page), in_place});
    return bytes;
}

Result<const PageBytes*> WriteBatch::Read(uint32_t page_number) {
    if (const Dirty* d = FindDirty(page_number)) return static_cast<const PageBytes*>(&d->page->bytes);
    auto it = LowerBound(read_, page_number);
    if (it != read_.end() && it->number == page_number) return &it->page->bytes;
    JET_ASSIGN_OR_RETURN(PageRef page, file_.ReadPage(page_number));
    const PageBytes* bytes = &page->bytes;
    read_.insert(it, Read_{page_number, std::move(page)});
    return bytes;
}

Result<PageBytes*> WriteBatch::Modify(uint32_t page_number) {
    if (Dirty* d = FindDirty(page_number)) return &d->page->bytes;
    if (in_place_ && file_.holding()) {
        auto read = LowerBound(read_, page_number);
        // The batch's own entry in read_ is a reference to the page too; it is reported as 1 so
        // that it can be told from another reader's.
        const bool ours = read != read_.end() && read->number == page_number;
        if (std::shared_ptr<Page> held = file_.HeldForChange(page_number, ours ? 1 : 0))
            return AddDirty(page_number, std::move(held), /*in_place=*/true);
    }
    JET_ASSIGN_OR_RETURN(const PageBytes* current, Read(page_number));
    // The read_ entry stays as it was: a pointer got from Read before this copy keeps showing the
    // old bytes, while a new Read finds the changed page.
    std::shared_ptr<Page> copy = file_.NewPage(page_number);
    copy->bytes = *current;
    return AddDirty(page_number, std::move(copy));
}

Result<PageBytes*> WriteBatch::Overwrite(uint32_t page_number) {
    if (Dirty* d = FindDirty(page_number)) return &d->page->bytes;
    // A page this batch appended was already found above, so a number that passes this check lies
    // in the file itself.
    if (page_number >= page_count()) {
        return Status::Error(ErrorNumber::kInvalidOperation,
                             "page " + std::to_string(page_number) + " is past the end of the file");
    }
    return AddDirty(page_number, file_.NewPage(page_number));
}

uint32_t WriteBatch::Append(PageBytes** bytes) {
    // With 10 pages in the file and 2 appended, the new page is number 12.
    uint32_t number = page_count();
    std::shared_ptr<Page> page = file_.NewPage(number);
    page->bytes.fill(0);
    *bytes = AddDirty(number, std::move(page));
    ++appended_;
    return number;
}

void WriteBatch::AllowEarly(uint32_t page_number, EarlyTest early) {
    // One test per page: a later call replaces the earlier one. A test for a page that is
    // unchanged at Commit is not run.
    for (Early& e : early_) {
        if (e.number == page_number) {
            e.test = std::move(early);
            return;
        }
    }
    early_.push_back(Early{page_number, std::move(early)});
}

Status WriteBatch::Commit() {
    std::vector<std::pair<int64_t, size_t>> order;
    order.reserve(dirty_.size());
    for (size_t i = 0; i < dirty_.size(); ++i) {
        const uint32_t number = dirty_[i].number;
        int64_t key = CommitOrder(number, dirty_[i].page->bytes, file_page_count_);
        // Held pages reach the file in the transaction's own order: nothing to decide here.
        if (number < file_page_count_ && !file_.holding()) {
            for (const Early& e : early_) {
                if (e.number != number) continue;
                // The keys are settled before the first PutPage, so the test sees the bytes from
                // before this commit. If the read fails, the page keeps its usual place.
                auto stored = file_.ReadPage(number);
                if (stored.ok() && e.test((*stored)->bytes, dirty_[i].page->bytes))
                    key = EarlyCommitOrder(number);
            }
        }
        order.emplace_back(key, i);
    }
    // Equal keys fall back to the index, which is page number order because dirty_ is sorted.
    std::sort(order.begin(), order.end());
    // The pages read are no longer needed; while the page file holds writes, a page nobody else
    // reads any more can then be handed back for reuse.
    read_.clear();
    Status status;
    for (const auto& [cls, i] : order) {
        std::shared_ptr<Page>& page = dirty_[i].page;
        status = file_.PutPage(page);
        // The pages not handed over keep their in_place mark, so Discard still reports the ones
        // changed in place.
        if (!status.ok()) break;
        dirty_[i].in_place = false;  // handed over
        file_.Recycle(page);         // the buffer the page file let go of
    }
    if (status.ok() && !order.empty()) status = file_.CommitDone();
    // Runs after a failure as well: the changes are gone, and a retry has to build them again.
    Discard();
    return status;
}

void WriteBatch::Discard() {
    bool spoiled = false;
    for (Dirty& d : dirty_) {
        spoiled = spoiled || d.in_place;
        file_.Recycle(d.page);
    }
    if (spoiled) file_.NoteSpoiledHeld();
    dirty_.clear();
    early_.clear();
    read_.clear();
    // Counted again because a commit may have added pages; the next Append numbers from here.
    // in_place_ is not reset, so a reused batch keeps that choice.
    file_page_count_ = file_.page_count();
    appended_ = 0;
}

}  // namespace jet::storage
