// jet/storage/page_file.h
// A database file as a run of 4096-byte pages; knows nothing of what a page holds. Pages read are
// kept in a bounded cache, so a scan that comes back to a page (long values, usage maps) does not
// read it again. Reading never changes the file. A page given to WritePage is in the file when the
// call returns (every reader sees it, and it survives the end of this process) and on stable storage
// when Sync returns.
//
// Durability of whole operations: with SyncPolicy::kEveryCommit each committed write operation is
// synced at once; with kOnClose (the default) syncing waits for Sync or the end of the PageFile. A
// killed process loses nothing either way, since the pages are already in the file; only a power
// failure can lose the last operations under kOnClose, and the converter writes only into a file it
// has just made and can make again. Syncing every row costs a disk flush per row: minutes instead of
// seconds for a project with tens of thousands of texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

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
    Status Sync();
    // Called by a write operation once all its pages are written: syncs now under kEveryCommit,
    // otherwise remembers that a sync is owed (paid by Sync or the destructor).
    Status CommitDone();
    void set_sync_policy(SyncPolicy policy) { sync_policy_ = policy; }
    SyncPolicy sync_policy() const { return sync_policy_; }
    // Forgets cached pages (after the file was changed behind our back, or to bound memory).
    void DropCache() const { cache_.clear(); }

 private:
    PageFile(std::unique_ptr<RandomAccessFile> file, uint32_t page_count, bool writable);
    static constexpr size_t kMaxCachedPages = 8192;  // 32 MiB

    std::unique_ptr<RandomAccessFile> file_;
    uint32_t page_count_;
    bool writable_;
    SyncPolicy sync_policy_ = SyncPolicy::kOnClose;
    bool sync_owed_ = false;
    mutable std::unordered_map<uint32_t, PageRef> cache_;
};

}  // namespace jet::storage
