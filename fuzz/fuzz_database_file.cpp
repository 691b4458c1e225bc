// libFuzzer target over the file parser: the input is a whole database file, opened through an
// in-memory file system; then every catalog table is read completely, rows are read again by row
// id, every index is walked, and the consistency check (with the index checks) runs. Any outcome
// but a crash, a hang or a sanitizer report is fine: a hostile file must give an error value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jet/engine/database_file.h"

namespace {

class MemoryFile final : public jet::RandomAccessFile {
 public:
    explicit MemoryFile(std::vector<uint8_t>* bytes) : bytes_(bytes) {}
    jet::Result<uint64_t> Size() const override { return static_cast<uint64_t>(bytes_->size()); }
    jet::Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset > bytes_->size() || bytes_->size() - offset < out.size())
            return jet::Status::IoError("short read");
        std::memcpy(out.data(), bytes_->data() + offset, out.size());
        return jet::Status::OK();
    }
    jet::Status WriteAt(uint64_t, std::span<const uint8_t>) override {
        __builtin_trap();  // reading must never write
    }
    jet::Status Sync() override { return jet::Status::OK(); }

 private:
    std::vector<uint8_t>* bytes_;
};

class MemoryFileSystem final : public jet::FileSystem {
 public:
    explicit MemoryFileSystem(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    jet::Result<std::unique_ptr<jet::RandomAccessFile>> Open(const std::string&, jet::OpenMode) override {
        return std::unique_ptr<jet::RandomAccessFile>(new MemoryFile(&bytes_));
    }
    bool Exists(const std::string&) override { return true; }
    jet::Status Remove(const std::string&) override { return jet::Status::OK(); }
    jet::Status Rename(const std::string&, const std::string&) override { return jet::Status::OK(); }

 private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileSystem fs(std::vector<uint8_t>(data, data + size));
    auto db = jet::DatabaseFile::Open(fs, "fuzz.mdb", false);
    if (!db.ok()) return 0;
    for (const jet::CatalogEntry& e : (*db)->Catalog()) {
        if (e.type != 1) continue;
        auto table = (*db)->Table(e.name);
        if (!table.ok()) continue;
        size_t rows = 0;
        jet::Status s = (*db)->ScanRows(**table, [&](jet::RowId id, const jet::Row&) {
            if (rows++ < 16) (void)(*db)->ReadRow(**table, id).ok();
            return rows < 100000;
        });
        (void)s;
        (void)(*db)->CountRows(**table).ok();
        for (const auto& index : (*table)->real_indexes) {
            size_t entries = 0;
            (void)(*db)
                ->ForEachIndexEntry(**table, index, [&entries](jet::RowId) { return ++entries < 100000; })
                .ok();
        }
    }
    (void)(*db)->Check();
    return 0;
}
