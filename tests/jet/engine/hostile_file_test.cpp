// Damaged copies of Access-made files, made by a fixed pseudo-random sequence of byte changes in
// page headers, slot directories and anywhere: opening, scanning every table, reading rows by id,
// walking indexes and the check must end in values or error values (the sanitizer job turns any
// bad read into a failure), and nothing is written.
#include <gtest/gtest.h>

#include <random>

#include "jet/engine/database_file.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/memory_file.h"
#include "testlib/engine/test_paths.h"

namespace jet {
namespace {

class OneFile final : public FileSystem {
 public:
    explicit OneFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Result<std::unique_ptr<RandomAccessFile>> Open(const std::string&, OpenMode mode) override {
        if (mode != OpenMode::kReadOnly) return Status::Error(ErrorNumber::kCannotOpenFile, "read-only");
        return std::unique_ptr<RandomAccessFile>(new testlib::MemoryFile(bytes_));
    }
    bool Exists(const std::string&) override { return true; }
    Status Remove(const std::string&) override { return Status::Error(ErrorNumber::kPermissionDenied); }
    Status Rename(const std::string&, const std::string&) override {
        return Status::Error(ErrorNumber::kPermissionDenied);
    }

 private:
    std::vector<uint8_t> bytes_;
};

// Reads everything there is to read; returns how many rows it saw.
size_t ReadEverything(DatabaseFile& db) {
    size_t rows = 0;
    for (const CatalogEntry& e : db.Catalog()) {
        if (e.type != 1) continue;
        auto t = db.Table(e.name);
        if (!t.ok()) {
            EXPECT_EQ(t.status().number(), ErrorNumber::kUnrecognizedFormat) << t.status().ToString();
            continue;
        }
        Status s = db.ScanRows(**t, [&](RowId id, const Row&) {
            (void)db.ReadRow(**t, id).ok();
            return ++rows < 100000;
        });
        if (!s.ok()) {
            EXPECT_EQ(s.number(), ErrorNumber::kUnrecognizedFormat) << s.ToString();
        }
        for (const auto& index : (*t)->real_indexes) {
            size_t n = 0;
            (void)db.ForEachIndexEntry(**t, index, [&n](RowId) { return ++n < 100000; }).ok();
        }
    }
    (void)db.Check();
    return rows;
}

TEST(HostileFileTest, DamagedCopiesGiveErrorValues) {
    if (testlib::CorpusDir().empty()) GTEST_SKIP() << "jet-corpus not present";
    std::mt19937 random(20261222);
    size_t opened = 0, refused = 0;
    for (const char* name :
         {"mdbreader_empty_V2000.mdb", "jackcess_overflowTestV2000.mdb", "jackcess_test2V2000.mdb"}) {
        const std::vector<uint8_t> original = testlib::ReadAll(testlib::CorpusDir() + "/" + name);
        const uint32_t pages = static_cast<uint32_t>(original.size() / 4096);
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = original;
            int changes = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < changes; ++k) {
                uint32_t page = random() % pages;
                size_t offset;
                switch (random() % 3) {
                    case 0:
                        offset = random() % 16;
                        break;  // page header
                    case 1:
                        offset = 14 + random() % 64;
                        break;  // slot directory, TDEF counts
                    default:
                        offset = random() % 4096;
                        break;
                }
                bytes[page * 4096 + offset] = static_cast<uint8_t>(random());
            }
            SCOPED_TRACE(std::string(name) + " round " + std::to_string(round));
            OneFile fs(bytes);
            auto db = DatabaseFile::Open(fs, "damaged.mdb", false);
            if (!db.ok()) {
                EXPECT_EQ(db.status().number(), ErrorNumber::kUnrecognizedFormat) << db.status().ToString();
                ++refused;
                continue;
            }
            ++opened;
            ReadEverything(**db);
        }
    }
    // Most damage is somewhere the catalog does not look: many copies open, some are refused.
    EXPECT_GT(opened, 100u);
    EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace jet
