// testlib/engine/memory_file.h
// A database file held in memory, for tests that lay out pages by hand.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "jet/file_system.h"
#include "jet/storage/page_file.h"

namespace testlib {

class MemoryFile final : public jet::RandomAccessFile {
 public:
    explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    jet::Result<uint64_t> Size() const override { return static_cast<uint64_t>(bytes_.size()); }
    jet::Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset + out.size() > bytes_.size()) return jet::Status::IoError("short read");
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
        return jet::Status::OK();
    }
    jet::Status WriteAt(uint64_t, std::span<const uint8_t>) override {
        return jet::Status::IoError("read-only");
    }
    jet::Status Sync() override { return jet::Status::OK(); }

 private:
    std::vector<uint8_t> bytes_;
};

// A read-only page file over `bytes` (a whole number of pages).
inline std::unique_ptr<jet::storage::PageFile> MemoryPages(std::vector<uint8_t> bytes) {
    auto f = jet::storage::PageFile::Wrap(std::make_unique<MemoryFile>(std::move(bytes)), false);
    return f.ok() ? std::move(f).value() : nullptr;
}

// Puts rows on data page `page` of `file` (owner `owner`), packed from the page end as Jet does.
inline void PutDataPage(std::vector<uint8_t>& file, uint32_t page, uint32_t owner,
                        const std::vector<std::vector<uint8_t>>& rows) {
    uint8_t* p = file.data() + static_cast<size_t>(page) * 4096;
    std::memset(p, 0, 4096);
    p[0] = 0x01;
    p[1] = 0x01;
    std::memcpy(p + 4, &owner, 4);  // the tests run little-endian
    p[0x0C] = static_cast<uint8_t>(rows.size());
    size_t end = 4096;
    for (size_t i = 0; i < rows.size(); ++i) {
        end -= rows[i].size();
        std::memcpy(p + end, rows[i].data(), rows[i].size());
        p[0x0E + 2 * i] = static_cast<uint8_t>(end);
        p[0x0F + 2 * i] = static_cast<uint8_t>(end >> 8);
    }
}

}  // namespace testlib
