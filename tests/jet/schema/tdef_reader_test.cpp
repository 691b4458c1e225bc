/*
 * Builds a table definition byte by byte and checks what the decoder makes of it, whole, damaged
 * and spread over several pages. Buffer produces the good definition that the tests start from;
 * they decode it directly, spoil one spot in it, or cut it into pages and read it through a page
 * file. The variable parts have no stored positions and are found by walking over what precedes
 * them, so the order in which Buffer appends them matters, and the expected values repeat the
 * numbers written there.
 */
#include "jet/schema/tdef_reader.h"

#include <gtest/gtest.h>

#include "jet/schema/tdef_format.h"
#include "jet/storage/byte_order.h"
#include "testlib/engine/memory_file.h"

namespace jet::schema {
namespace {

using storage::StoreU16;
using storage::StoreU32;

// Appends a name as a two-byte length in bytes followed by UTF-16 text. The high length byte is
// fixed at zero, so a name can have at most 127 characters.
void Name(std::vector<uint8_t>& b, const std::string& ascii) {
    b.push_back(static_cast<uint8_t>(ascii.size() * 2));
    b.push_back(0);
    for (char c : ascii) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
}

// A TDEF buffer laid out by the format: ID Long (id 0), Note Memo (id 2, var 0: id 1 was deleted),
// `extra` Long columns after them (ids 3...), one real index on ID (primary key), and the Memo's
// usage-map record.
std::vector<uint8_t> Buffer(uint16_t extra = 0) {
    // The column records are appended right behind these 75 bytes; the damage case that overwrites
    // a name length computes its position from the same sum.
    std::vector<uint8_t> b(0x3F + 12);
    b[0] = 0x02;
    b[1] = 0x01;
    StoreU32(b.data() + tdef::kMagic, tdef::kMagicValue);
    StoreU32(b.data() + tdef::kRowCount, 7);
    StoreU32(b.data() + tdef::kLastAutoNumber, 9);
    StoreU32(b.data() + tdef::kAutoNumberIncrement, 1);
    b[tdef::kTableType] = tdef::kTableTypeUser;
    // One more than the columns present, because the deleted id 1 still counts towards the
    // maximum.
    StoreU16(b.data() + tdef::kMaxColumnCount, static_cast<uint16_t>(3 + extra));
    StoreU16(b.data() + tdef::kVariableColumnCount, 1);
    StoreU16(b.data() + tdef::kColumnCount, static_cast<uint16_t>(2 + extra));
    StoreU32(b.data() + tdef::kLogicalIndexCount, 1);
    StoreU32(b.data() + tdef::kRealIndexCount, 1);
    // A pointer to a row keeps the page number above the low byte and the row number in it, so
    // this is row 0 of page 6.
    StoreU32(b.data() + tdef::kOwnedPagesMap, (6u << 8) | 0);
    StoreU32(b.data() + tdef::kFreeSpaceMap, (6u << 8) | 1);
    StoreU32(b.data() + tdef::kRealIndexCounts + 4, 5);  // unique entries
    // Appends one column record. Fields not set here stay zero.
    auto column = [&b](uint8_t type, uint16_t id, uint16_t var, uint8_t flags, uint16_t offset,
                       uint16_t length) {
        std::vector<uint8_t> d(tdef::kColumnSize);
        d[0] = type;
        StoreU16(d.data() + tdef::column::kId, id);
        StoreU16(d.data() + tdef::column::kVariableIndex, var);
        StoreU16(d.data() + tdef::column::kSortOrder, 0x0409);
        d[tdef::column::kFlags] = flags;
        // Set for the Memo type only; it is what makes compressible() true for Note.
        d[tdef::column::kExtendedFlags] = type == 0x0C ? 1 : 0;
        StoreU16(d.data() + tdef::column::kFixedOffset, offset);
        StoreU16(d.data() + tdef::column::kLength, length);
        b.insert(b.end(), d.begin(), d.end());
    };
    // The flags 0x17 make ID an auto number, unlike the 0x03 of the extra columns.
    column(0x04, 0, 0, 0x17, 0, 4);
    column(0x0C, 2, 0, 0x02, 0, 0);
    for (uint16_t k = 0; k < extra; ++k)
        column(0x04, static_cast<uint16_t>(3 + k), 0, 0x03, static_cast<uint16_t>(4 + 4 * k), 4);
    // Names follow after all column records, in the same order, and are matched to the columns by
    // position alone.
    Name(b, "ID");
    Name(b, "Note");
    for (uint16_t k = 0; k < extra; ++k) Name(b, "Column" + std::to_string(k));
    std::vector<uint8_t> real(tdef::kRealIndexSize);
    StoreU32(real.data(), tdef::real_index::kMagicValue);
    // Ten slots of three bytes, a column id and a direction, where 0xFFFF marks an unused slot.
    // Slot 0 is then filled with column id 0, so the decoded index must have exactly one column.
    for (size_t k = 0; k < 10; ++k) StoreU16(real.data() + 4 + 3 * k, 0xFFFF);
    StoreU16(real.data() + 4, 0);
    real[6] = tdef::real_index::kAscending;
    StoreU32(real.data() + tdef::real_index::kUsageMap, (6u << 8) | 2);
    StoreU32(real.data() + tdef::real_index::kRootPage, 7);
    // Includes the bit that unique() reads.
    real[tdef::real_index::kFlags] = 0x89;
    b.insert(b.end(), real.begin(), real.end());
    std::vector<uint8_t> logical(tdef::kLogicalIndexSize);
    StoreU32(logical.data(), tdef::kMagicValue);
    StoreU32(logical.data() + tdef::logical_index::kRelatedIndex, 0xFFFFFFFF);
    // Type 1 is what primary_key() looks for.
    logical[tdef::logical_index::kIndexType] = 1;
    b.insert(b.end(), logical.begin(), logical.end());
    Name(b, "PrimaryKey");
    std::vector<uint8_t> lv(tdef::kLongValueMapRecordSize);
    // The record names its column by id, not position: 2 is Note, which stands at position 1. The
    // two pointers after it are its owned pages and free space maps.
    StoreU16(lv.data(), 2);
    StoreU32(lv.data() + 2, (6u << 8) | 3);
    StoreU32(lv.data() + 6, (6u << 8) | 4);
    b.insert(b.end(), lv.begin(), lv.end());
    // The end marker; without it the definition is refused.
    b.push_back(0xFF);
    b.push_back(0xFF);
    // Stored last, when the total size is known. The damage cases that shorten the buffer leave
    // this value as it was.
    StoreU32(b.data() + tdef::kLength, static_cast<uint32_t>(b.size()));
    return b;
}

TEST(TdefReaderTest, DecodesColumnsIndexesAndLongValueMaps) {
    auto t = DecodeTableDefinition(Buffer(), 5);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    EXPECT_EQ(t->row_count, 7u);
    EXPECT_EQ(t->last_auto_number, 9);
    EXPECT_EQ(t->max_column_count, 3);
    ASSERT_EQ(t->columns.size(), 2u);
    EXPECT_EQ(t->columns[0].name, "ID");
    EXPECT_TRUE(t->columns[0].is_auto_number());
    EXPECT_EQ(t->columns[1].name, "Note");
    // Id and position differ because id 1 is missing, so a decoder that numbered the columns
    // itself would give 1 here.
    EXPECT_EQ(t->columns[1].column_id, 2);
    EXPECT_TRUE(t->columns[1].compressible());
    EXPECT_EQ(t->columns[1].lval_owned_map, (RowPointer{6, 3}));
    EXPECT_EQ(t->columns[1].lval_free_map, (RowPointer{6, 4}));
    EXPECT_EQ(t->owned_pages_map, (RowPointer{6, 0}));
    ASSERT_EQ(t->real_indexes.size(), 1u);
    EXPECT_EQ(t->real_indexes[0].root_page, 7u);
    EXPECT_EQ(t->real_indexes[0].unique_entry_count, 5u);
    ASSERT_EQ(t->real_indexes[0].columns.size(), 1u);
    EXPECT_TRUE(t->real_indexes[0].unique());
    ASSERT_EQ(t->logical_indexes.size(), 1u);
    EXPECT_EQ(t->logical_indexes[0].name, "PrimaryKey");
    EXPECT_TRUE(t->logical_indexes[0].primary_key());
    // The lookup ignores case and returns a pointer to the column inside the definition, not a
    // copy.
    EXPECT_EQ(t->FindColumn("note"), &t->columns[1]);
    EXPECT_EQ(t->FindColumnById(2), &t->columns[1]);
}

TEST(TdefReaderTest, DamagedDefinitionsAreErrors) {
    struct Case {
        const char* why;
        // A plain function pointer is enough, as the lambdas capture nothing. Each one changes the
        // buffer in place.
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case kCases[] = {
        {"column count beyond the buffer", [](auto& b) { StoreU16(b.data() + tdef::kColumnCount, 0x7FFF); }},
        {"real index count beyond the buffer",
         [](auto& b) { StoreU32(b.data() + tdef::kRealIndexCount, 0xFFFFFFFF); }},
        {"name longer than the buffer",
         [](auto& b) {
             // The first name's length, low byte first, becomes 0x7FFF bytes, far more than the
             // buffer has left.
             b[0x3F + 12 + 2 * tdef::kColumnSize] = 0xFF;
             b[0x3F + 12 + 2 * tdef::kColumnSize + 1] = 0x7F;
         }},
        {"logical index over a missing real index",
         [](auto& b) { StoreU32(b.data() + tdef::kRealIndexCount, 0); }},
        {"no end marker", [](auto& b) { b.resize(b.size() - 2); }},
        {"not a TDEF page", [](auto& b) { b[0] = 0x01; }},
        {"shorter than its header", [](auto& b) { b.resize(0x20); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // A fresh buffer for each case, so that the damage does not add up.
        std::vector<uint8_t> b = Buffer();
        c.damage(b);
        auto t = DecodeTableDefinition(b, 5);
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.status().number(), ErrorNumber::kUnrecognizedFormat);
        EXPECT_NE(t.status().detail().find("page 5"), std::string::npos);
    }
}

TEST(TdefReaderTest, FollowsContinuationPagesAndStopsLoops) {
    // 150 more columns make the definition longer than a page: page 2 holds its first 4096 bytes,
    // page 3 (after its own 8-byte header) the rest.
    std::vector<uint8_t> big = Buffer(150);
    // Guards the split below: with a smaller definition, copying from byte 4096 on would run
    // outside the buffer.
    ASSERT_GT(big.size(), 4096u);
    std::vector<uint8_t> file(4 * 4096);
    std::copy(big.begin(), big.begin() + 4096, file.begin() + 2 * 4096);
    // Bytes 4 to 7 of a definition page hold the number of the page that continues it.
    StoreU32(file.data() + 2 * 4096 + 4, 3);
    file[3 * 4096] = 0x02;
    file[3 * 4096 + 1] = 0x01;
    std::copy(big.begin() + 4096, big.end(), file.begin() + 3 * 4096 + 8);
    auto pages = testlib::MemoryPages(file);
    ASSERT_NE(pages, nullptr);
    auto t = ReadTableDefinition(*pages, 2);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    EXPECT_EQ(t->tdef_pages, (std::vector<uint32_t>{2, 3}));
    ASSERT_EQ(t->columns.size(), 152u);
    EXPECT_EQ(t->columns.back().name, "Column149");
    // The index name lies behind all the columns, so it is right only if the bytes of page 3 were
    // joined without its header.
    EXPECT_EQ(t->logical_indexes.at(0).name, "PrimaryKey");

    std::vector<uint8_t> b = Buffer();
    std::vector<uint8_t> looped(4 * 4096);
    std::copy(b.begin(), b.end(), looped.begin() + 2 * 4096);
    StoreU32(looped.data() + 2 * 4096 + 4, 3);
    looped[3 * 4096] = 0x02;
    // Page 2 leads to 3 and 3 back to 2; the reader has to end with an error instead of following
    // them forever.
    StoreU32(looped.data() + 3 * 4096 + 4, 2);  // back to the first page
    auto loop_pages = testlib::MemoryPages(looped);
    auto loop = ReadTableDefinition(*loop_pages, 2);
    ASSERT_FALSE(loop.ok());
    EXPECT_NE(loop.status().detail().find("loops"), std::string::npos);

    std::vector<uint8_t> other(4 * 4096);
    std::copy(b.begin(), b.end(), other.begin() + 2 * 4096);
    StoreU32(other.data() + 2 * 4096 + 4, 3);
    // The continuation must carry the type byte of a definition page, 0x02, and not merely be a
    // page that exists.
    other[3 * 4096] = 0x01;  // a data page where the definition should continue
    auto other_pages = testlib::MemoryPages(other);
    EXPECT_FALSE(ReadTableDefinition(*other_pages, 2).ok());
}

}  // namespace
}  // namespace jet::schema
