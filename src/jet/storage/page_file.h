// jet/storage/page_file.h
// A database file as a run of 4096-byte pages; knows nothing of what a page holds. Pages read are
// kept in a bounded cache, so a scan that comes back to a page (long values, usage maps) does not
// read it again. Reading never changes the file. A page given to WritePage is in the file when the
// call returns and on stable storage when Sync returns.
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

class PageFile {
 public:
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
    // Forgets cached pages (after the file was changed behind our back, or to bound memory).
    void DropCache() const { cache_.clear(); }

 private:
    PageFile(std::unique_ptr<RandomAccessFile> file, uint32_t page_count, bool writable);
    static constexpr size_t kMaxCachedPages = 8192;  // 32 MiB

    std::unique_ptr<RandomAccessFile> file_;
    uint32_t page_count_;
    bool writable_;
    mutable std::unordered_map<uint32_t, PageRef> cache_;
};

}  // namespace jet::storage
