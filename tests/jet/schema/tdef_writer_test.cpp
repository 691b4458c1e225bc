#include "jet/schema/tdef_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "jet/schema/tdef_format.h"
#include "jet/schema/tdef_reader.h"
#include "jet/storage/page_file.h"
#include "jet/storage/page_format.h"
#include "jet/storage/write_batch.h"

namespace jet::schema {
namespace {

// A file in memory that notes the order in which pages reach it.
class OrderFile final : public RandomAccessFile {
 public:
    explicit OrderFile(size_t pages) : bytes_(pages * storage::kPageSize, 0) {}
    Result<uint64_t> Size() const override { return static_cast<uint64_t>(bytes_.size()); }
    Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
        return Status::OK();
    }
    Status WriteAt(uint64_t offset, std::span<const uint8_t> in) override {
        std::memcpy(bytes_.data() + offset, in.data(), in.size());
        written.push_back(static_cast<uint32_t>(offset / storage::kPageSize));
        return Status::OK();
    }
    Status Sync() override { return Status::OK(); }
    std::vector<uint8_t> bytes_;
    std::vector<uint32_t> written;
};

// A definition whose counters alone changed reaches the file before the row that took the number
// (a cut in between leaves a number unused, never one handed out twice); one changed anywhere else
// keeps its place after the rows, or a reader could meet a definition whose rows are not there.
TEST(TdefWriterTest, ADefinitionGoesOutEarlyOnlyWhenItsCountersAloneChanged) {
    constexpr uint32_t kTdef = 2, kData = 3;
    struct Case {
        size_t other_byte;  // a byte of the definition changed besides the counters, 0 for none
        bool early;
    };
    const Case kCases[] = {
        {0, true},
        {tdef::kLastAutoNumber + 4, false},    // the byte just past the counters
        {storage::kPageSize - 1, false},       // the last byte of the page
        {tdef::kRealIndexCounts + 40, false},  // inside the index counts, past the one index
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.other_byte);
        auto owned = std::make_unique<OrderFile>(4);
        OrderFile& raw = *owned;
        raw.bytes_[kTdef * storage::kPageSize] = storage::kPageTypeTableDefinition;
        raw.bytes_[kData * storage::kPageSize] = storage::kPageTypeData;
        auto file = std::move(storage::PageFile::Wrap(std::move(owned), true)).value();
        TableDefinition table;
        table.tdef_page = kTdef;
        table.row_count = 7;
        table.last_auto_number = 9;
        table.real_indexes.resize(1);
        storage::WriteBatch batch(*file);
        ASSERT_TRUE(WriteTableCounters(batch, table).ok());
        if (c.other_byte != 0) (*batch.Modify(kTdef).value())[c.other_byte] ^= 0x5A;
        (*batch.Modify(kData).value())[100] = 1;
        ASSERT_TRUE(batch.Commit().ok());
        ASSERT_EQ(raw.written.size(), 2u);
        EXPECT_EQ(raw.written.front() == kTdef, c.early);
    }
}

// A link set on one logical index (found by its number, which need not be its place) changes that
// index's kind and link alone; every other byte of the definition stays as it was.
TEST(TdefWriterTest, ALinkChangesOnlyItsIndex) {
    TableDefinition t;
    t.name = "T";
    ColumnDef id;
    id.name = "ID";
    id.type = ColumnType::kLong;
    id.length = 4;
    id.flags = 0x01;
    t.columns = {id};
    t.max_column_count = 1;
    t.real_indexes.resize(1);
    t.real_indexes[0].columns = {{0, true}};
    for (uint32_t number : {1u, 0u}) {  // blocks out of number order, as Access has them
        LogicalIndexDef l;
        l.name = number == 0 ? "PrimaryKey" : ".rB";
        l.number = number;
        l.index_type = number == 0 ? 1 : 0;
        t.logical_indexes.push_back(l);
    }
    const std::vector<uint8_t> raw = EncodeTableDefinition(t);
    LogicalIndexDef link = t.logical_indexes[0];
    link.index_type = 2;
    link.related_table_page = 77;
    link.related_index = 0;
    link.related_table_type = 1;
    link.cascade_deletes = 1;
    auto linked = SetLogicalIndexLink(raw, link, 2);
    ASSERT_TRUE(linked.ok()) << linked.status().ToString();
    ASSERT_EQ(linked->size(), raw.size());
    size_t changed = 0;
    for (size_t i = 0; i < raw.size(); ++i) changed += raw[i] != (*linked)[i] ? 1 : 0;
    EXPECT_LE(changed, 12u);  // the block's 12 bytes of kind and link at most
    auto read = DecodeTableDefinition(*linked, 2);
    ASSERT_TRUE(read.ok()) << read.status().ToString();
    for (const LogicalIndexDef& l : read->logical_indexes) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.foreign_key(), l.number == 1);
        EXPECT_EQ(l.primary_key(), l.number == 0);
        EXPECT_EQ(l.related_table_page, l.number == 1 ? 77u : 0u);
    }
    link.number = 5;
    EXPECT_FALSE(SetLogicalIndexLink(raw, link, 2).ok());
}

}  // namespace
}  // namespace jet::schema
