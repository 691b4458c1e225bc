// jet/storage/page_file.h
// A database file as a run of 4096-byte pages; knows nothing of what a page holds. Pages read are
// kept in a bounded cache, so a scan that comes back to a page (long values, usage maps) does not
// read it again. A file open alone caches up to 8 MiB, for the lookups that come back to its rows
// and index pages. Files open together are a conversion's merge or a comparison, which read their
// files through and write at the end: they share 1 MiB (each at least 256 KiB), which serves them as
// fast (measured by bench_merge, bench_convert, bench_ovs_jet_diff) and leaves the memory to the
// merge. Reading never changes the file. A page given to
// WritePage is in the file when the call returns (every reader sees it, and it survives the end of this
// process) and on stable storage when Sync returns.
//
// Durability of whole operations: with SyncPolicy::kEveryCommit each committed write operation is
// synced at once; with kOnClose (the default) syncing waits for Sync or the end of the PageFile. A
// killed process loses nothing either way, since the pages are already in the file; only a power
// failure can lose the last operations under kOnClose, and the converter writes only into a file it
// has just made and can make again. Syncing every row costs a disk flush per row: minutes instead of
// seconds for a project with tens of thousands of texts.
//
// Held writes (the engine's transactions): after Hold, every page written stays in memory. Reads
// through this object see the held pages, the file and its other readers do not; WriteHeld writes
// them all in the commit order (commit_order.h), so a process killed part-way leaves a readable file,
// and DropHeld forgets them, leaving the file as it was when Hold was called.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/file_system.h"
#include "jet/result.h"
#include "jet/storage/page_format.h"

namespace jet::storage {

struct Page {
    uint32_t number = 0;
    std::array<uint8_t, kPageSize> bytes{};
    const uint8_t* data() const { return bytes.data(); }
    uint8_t type() const { return bytes[0]; }
};
using PageRef = std::shared_ptr<const Page>;

enum class SyncPolicy { kOnClose, kEveryCommit };

class PageFile {
 public:
    ~PageFile();
    // Opens `path`; kFileNotFound when missing, kCannotOpenFile when it cannot be opened as asked.
    // A file whose length is not a whole number of pages is damaged (kUnrecognizedFormat).
    static Result<std::unique_ptr<PageFile>> Open(FileSystem& fs, const std::string& path, OpenMode mode);
    // Wraps an already open file (tests, the creator of new files).
    static Result<std::unique_ptr<PageFile>> Wrap(std::unique_ptr<RandomAccessFile> file, bool writable);

    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    uint32_t page_count() const { return page_count_; }
    bool writable() const { return writable_; }

    // The page's bytes. A page number past the end is a damaged file: kUnrecognizedFormat naming it.
    Result<PageRef> ReadPage(uint32_t page_number) const;
    // Writes a whole page; `page_number` == page_count() appends one. REQUIRES: writable().
    Status WritePage(uint32_t page_number, std::span<const uint8_t, kPageSize> bytes);
    // Writes `page` (its number and bytes) as WritePage does, keeping the buffer itself as the held
    // or cached copy instead of copying its bytes. `page` gets the buffer it displaced when nobody
    // else reads that one (the caller may reuse it), else nullptr. REQUIRES: writable(), and nobody
    // else holds `page`.
    Status PutPage(std::shared_ptr<Page>& page);
    Status Sync();
    // Called by a write operation once all its pages are written: syncs now under kEveryCommit,
    // otherwise remembers that a sync is owed (paid by Sync or the destructor).
    Status CommitDone();
    void set_sync_policy(SyncPolicy policy) { sync_policy_ = policy; }
    SyncPolicy sync_policy() const { return sync_policy_; }
    // Forgets cached pages (after the file was changed behind our back, or to bound memory). Held
    // pages stay.
    void DropCache() const { EmptyCache(); }

    // A page buffer for `page_number` (bytes unspecified), reused from the spare ones when there
    // are any: buffers of pages the cache dropped and buffers handed back.
    std::shared_ptr<Page> NewPage(uint32_t page_number) const;
    // Hands a buffer back for reuse when nobody else holds it; `page` is empty afterwards.
    void Recycle(std::shared_ptr<Page>& page) const;

    // Starts holding writes. REQUIRES: !holding().
    void Hold();
    bool holding() const { return holding_; }
    size_t held_page_count() const { return held_.size(); }
    // Writes the held pages in the commit order, then completes the operation as CommitDone does,
    // and stops holding. On an I/O error the file holds the pages written before it (each whole,
    // in the safe order), the rest are dropped and page_count() is the file's length again.
    Status WriteHeld();
    // Forgets the held pages and stops holding; page_count() is what it was at Hold.
    void DropHeld();
    // The held page `page_number` itself, to be changed in place, when nobody but the held pages
    // and `other_refs` references reads it; else nullptr (the caller copies it).
    std::shared_ptr<Page> HeldForChange(uint32_t page_number, long other_refs) const;
    // Counts write operations that changed held pages in place and then were dropped: their
    // changes stay in the held pages, so whoever runs the transaction must give it up.
    void NoteSpoiledHeld() { ++spoiled_held_; }
    uint64_t spoiled_held() const { return spoiled_held_; }

 private:
    PageFile(std::unique_ptr<RandomAccessFile> file, uint32_t page_count, bool writable);
    static constexpr size_t kMaxCachedPages = 2048;    // 8 MiB, for a file open alone
    static constexpr size_t kSharedCachedPages = 256;  // 1 MiB, for the files open together
    static constexpr size_t kMinCachedPages = 64;      // 256 KiB, for each of them
    // How many pages this file may cache (and keep as spare buffers) while the others stay open.
    static size_t CacheLimit();
    // A cached page and whether it was read again since the last sweep.
    struct Cached {
        PageRef page;
        bool used = false;
    };
    // Forgets the cached pages, keeping their buffers that nobody else holds as spares.
    void EmptyCache() const;
    // Makes room in a full cache: pages not read again since the last sweep go (their buffers to
    // the spares), the others lose their mark, until a quarter of the cache is free. Pages read
    // over and over (usage maps, definitions, index nodes, pages of rows read out of order) stay.
    void MakeRoom() const;
    // Puts `page` into the cache as page `page_number`, making room first when it is full; the
    // page it displaced, if any.
    PageRef CachePage(uint32_t page_number, PageRef page) const;

    std::unique_ptr<RandomAccessFile> file_;
    uint32_t page_count_;
    bool writable_;
    SyncPolicy sync_policy_ = SyncPolicy::kOnClose;
    bool sync_owed_ = false;
    // Pages as read from the file (never a held page).
    mutable std::unordered_map<uint32_t, Cached> cache_;
    // Buffers of pages dropped from the cache, for the next pages read; never more than CacheLimit().
    mutable std::vector<std::shared_ptr<Page>> spare_;
    bool holding_ = false;
    uint32_t held_base_ = 0;  // page_count_ at Hold
    std::unordered_map<uint32_t, std::shared_ptr<Page>> held_;
    uint64_t spoiled_held_ = 0;
};

}  // namespace jet::storage
