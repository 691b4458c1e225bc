// jet/storage/write_batch.h
// The pages one write operation changes, held in memory until Commit. Reads go through the batch
// (a changed page is seen as changed), so the steps of an operation build on each other; nothing
// reaches the file before Commit, so an operation that fails a check part-way changes nothing.
//
// Commit writes the pages in the order of commit_order.h, which keeps the file readable after each
// single page write, then tells the page file the operation is complete (which syncs it under
// kEveryCommit). A page AllowEarly lets go first is written right after page 1: a table definition
// whose counters alone changed, so that a raised AutoNumber counter is in the file before the row
// that took the number, and a row cut off after its data pages never has its number handed out
// again. While the page file holds its writes (a transaction), Commit hands the pages to it
// and they reach the file with the rest of the transaction. Commit hands over the batch's own page
// buffers (no copy), and buffers come back to the page file's spare ones for the next batches, so
// a row saved costs no page allocation and one copy of each page it changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "jet/result.h"
#include "jet/storage/page_file.h"
#include "jet/storage/page_format.h"

namespace jet::storage {

using PageBytes = std::array<uint8_t, kPageSize>;

class WriteBatch {
 public:
    // REQUIRES: `file` outlives the batch.
    explicit WriteBatch(PageFile& file);
    ~WriteBatch() { Discard(); }
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Pages in the file plus pages appended by this batch.
    uint32_t page_count() const { return file_page_count_ + static_cast<uint32_t>(appended_); }
    // The page as this batch sees it (its own change, or the file's bytes). Damaged numbers: 3343.
    Result<const PageBytes*> Read(uint32_t page_number);
    // The page to change in place; the change becomes part of the batch.
    Result<PageBytes*> Modify(uint32_t page_number);
    // The page to be written over whole: like Modify, without reading what it holds now (its bytes
    // are unspecified until the caller fills them). A number past page_count() is kInvalidOperation.
    Result<PageBytes*> Overwrite(uint32_t page_number);
    // A new zero-filled page at the end of the file; its number is page_count() before the call.
    // The caller marks it used in the global map (PageAllocator does both).
    uint32_t Append(PageBytes** bytes);

    // Lets the change of a page already in the file go out early (right after page 1) when, at
    // Commit, `early(stored, changed)` holds for the file's bytes and the batch's.
    using EarlyTest = std::function<bool(const PageBytes& stored, const PageBytes& changed)>;
    void AllowEarly(uint32_t page_number, EarlyTest early);

    // Inside a transaction, lets Modify change a held page in place instead of copying it, when
    // nobody else reads it. A batch dropped after such a change leaves it in the held pages and
    // says so (PageFile::NoteSpoiledHeld): for operations whose caller then gives up the whole
    // transaction, as the engine's row writes do.
    void ChangeHeldInPlace() { in_place_ = true; }

    bool empty() const { return dirty_.empty(); }
    // Whether the page file holds its writes (a transaction is open).
    bool holding() const { return file_.holding(); }
    bool Changed(uint32_t page_number) const { return FindDirty(page_number) != nullptr; }
    // Writes every changed page in the order above, then completes the operation (PageFile::CommitDone). The
    // batch is empty afterwards. On an I/O error the file may hold part of the batch; each page written is
    // whole.
    Status Commit();
    // Forgets every change.
    void Discard();

 private:
    // A changed page of the batch, its own buffer; kept sorted by page number.
    struct Dirty {
        uint32_t number;
        std::shared_ptr<Page> page;
        bool in_place = false;  // the held page itself (ChangeHeldInPlace)
    };
    // A page read, kept alive for the pointers handed out; sorted by page number.
    struct Read_ {
        uint32_t number;
        PageRef page;
    };
    struct Early {
        uint32_t number;
        EarlyTest test;
    };
    Dirty* FindDirty(uint32_t page_number);
    const Dirty* FindDirty(uint32_t page_number) const;
    PageBytes* AddDirty(uint32_t page_number, std::shared_ptr<Page> page, bool in_place = false);

    PageFile& file_;
    uint32_t file_page_count_;
    size_t appended_ = 0;
    std::vector<Dirty> dirty_;
    std::vector<Read_> read_;
    std::vector<Early> early_;
    bool in_place_ = false;
};

}  // namespace jet::storage
