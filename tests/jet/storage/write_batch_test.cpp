#include "jet/storage/write_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "jet/storage/page_file.h"

namespace jet::storage {
namespace {

// A writable file in memory; the test keeps a pointer to look at what reached it.
class BytesFile final : public RandomAccessFile {
 public:
    explicit BytesFile(size_t pages) : bytes_(pages * kPageSize, 0) {}
    Result<uint64_t> Size() const override { return static_cast<uint64_t>(bytes_.size()); }
    Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset + out.size() > bytes_.size()) return Status::IoError("short read");
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
        return Status::OK();
    }
    Status WriteAt(uint64_t offset, std::span<const uint8_t> in) override {
        if (offset + in.size() > bytes_.size()) bytes_.resize(offset + in.size());
        std::memcpy(bytes_.data() + offset, in.data(), in.size());
        return Status::OK();
    }
    Status Sync() override { return Status::OK(); }
    uint8_t At(uint32_t page, size_t offset) const { return bytes_[page * kPageSize + offset]; }

 private:
    std::vector<uint8_t> bytes_;
};

// More pages than the page cache keeps, so reading them all empties it and its buffers are reused.
constexpr uint32_t kPages = 2300;

struct Fixture {
    BytesFile* raw = nullptr;
    std::unique_ptr<PageFile> file;
    Fixture() {
        auto owned = std::make_unique<BytesFile>(kPages);
        raw = owned.get();
        file = std::move(PageFile::Wrap(std::move(owned), true)).value();
    }
    void ReadEveryPage() {
        for (uint32_t p = 0; p < kPages; ++p) ASSERT_TRUE(file->ReadPage(p).ok());
    }
    void Write(uint32_t page, uint8_t mark) {
        WriteBatch batch(*file);
        Result<PageBytes*> bytes = batch.Modify(page);
        ASSERT_TRUE(bytes.ok());
        (**bytes)[100] = mark;
        ASSERT_TRUE(batch.Commit().ok());
    }
};

// Page buffers go round between batches, the held pages and the cache: a page somebody still reads
// must keep the bytes it had, however often its page is written and the cache emptied since.
TEST(WriteBatchTest, PagesStillReadKeepTheirBytesWhileBuffersAreReused) {
    for (bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "in a transaction" : "written at once");
        Fixture f;
        f.Write(7, 1);
        if (holding) f.file->Hold();
        Result<PageRef> before = f.file->ReadPage(7);
        ASSERT_TRUE(before.ok());
        for (uint8_t mark = 2; mark < 12; ++mark) {
            f.Write(7, mark);
            f.Write(8, mark);
            f.ReadEveryPage();
        }
        EXPECT_EQ((*before)->bytes[100], 1);
        EXPECT_EQ((*f.file->ReadPage(7))->bytes[100], 11);
        EXPECT_EQ((*f.file->ReadPage(8))->bytes[100], 11);
        EXPECT_EQ(f.raw->At(7, 100), holding ? 1 : 11);
        if (holding) {
            ASSERT_TRUE(f.file->WriteHeld().ok());
            EXPECT_EQ(f.raw->At(7, 100), 11);
            EXPECT_EQ(f.raw->At(8, 100), 11);
        }
    }
}

// Overwrite hands out a page without reading it; the batch then reads its own bytes, and nothing
// reaches the file before Commit (nor after Discard).
TEST(WriteBatchTest, OverwriteReplacesAWholePageOnlyInsideTheFile) {
    Fixture f;
    f.Write(5, 9);
    WriteBatch batch(*f.file);
    EXPECT_EQ(batch.Overwrite(kPages).status().number(), ErrorNumber::kInvalidOperation);
    Result<PageBytes*> page = batch.Overwrite(5);
    ASSERT_TRUE(page.ok());
    (*page)->fill(0);
    (**page)[200] = 4;
    EXPECT_EQ((**batch.Read(5))[100], 0);
    EXPECT_EQ((**batch.Read(5))[200], 4);
    EXPECT_EQ(f.raw->At(5, 100), 9);
    batch.Discard();
    EXPECT_EQ((*f.file->ReadPage(5))->bytes[100], 9);

    page = batch.Overwrite(5);
    ASSERT_TRUE(page.ok());
    (*page)->fill(3);
    ASSERT_TRUE(batch.Commit().ok());
    EXPECT_EQ(f.raw->At(5, 100), 3);
    EXPECT_EQ((*f.file->ReadPage(5))->bytes[4095], 3);
}

// Inside a transaction a batch may change a held page itself instead of a copy, but only one that
// nobody else reads; dropped after such a change, it reports the held pages spoiled.
TEST(WriteBatchTest, HeldPagesChangeInPlaceOnlyWhenNobodyElseReadsThem) {
    Fixture f;
    f.file->Hold();
    f.Write(7, 1);
    f.Write(8, 1);
    Result<PageRef> reader = f.file->ReadPage(8);  // somebody still reads page 8
    ASSERT_TRUE(reader.ok());
    {
        WriteBatch batch(*f.file);
        batch.ChangeHeldInPlace();
        Result<PageBytes*> own = batch.Modify(7);
        Result<PageBytes*> shared = batch.Modify(8);
        ASSERT_TRUE(own.ok() && shared.ok());
        (**own)[100] = 2;
        (**shared)[100] = 2;
        EXPECT_EQ((*f.file->ReadPage(7))->bytes[100], 2);  // the held page itself
        EXPECT_EQ((*reader)->bytes[100], 1);               // a copy
        EXPECT_EQ(f.file->spoiled_held(), 0u);
    }
    EXPECT_EQ(f.file->spoiled_held(), 1u);
    EXPECT_EQ((*f.file->ReadPage(8))->bytes[100], 1);

    WriteBatch batch(*f.file);
    batch.ChangeHeldInPlace();
    (**batch.Modify(7))[100] = 3;
    (**batch.Modify(8))[100] = 3;
    ASSERT_TRUE(batch.Commit().ok());
    EXPECT_EQ(f.file->spoiled_held(), 1u);
    EXPECT_EQ((*reader)->bytes[100], 1);
    ASSERT_TRUE(f.file->WriteHeld().ok());
    EXPECT_EQ(f.raw->At(7, 100), 3);
    EXPECT_EQ(f.raw->At(8, 100), 3);
}

}  // namespace
}  // namespace jet::storage
