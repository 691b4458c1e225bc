/*
 * Feeds hand-built rows and long values to the readers and checks both the decoded values and the
 * refusal of damaged bytes. The helpers assemble a row from a fixed area, variable fields, an
 * offset table and a null mask, so a test can build a good row and then spoil a single field of
 * it. Rows are decoded straight from such buffers, while long values outside the row are read from
 * an in-memory file whose page 2 holds them. Expected values rely on the fixed positions that the
 * helpers write, which have to agree with the layout of the test table.
 */
#include "jet/rows/row_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "jet/rows/lval_reader.h"
#include "jet/storage/byte_order.h"
#include "testlib/engine/memory_file.h"
#include "testlib/engine/new_table.h"

namespace jet::rows {
namespace {

using schema::ColumnDef;

// Wraps raw bytes as a page file of 4096-byte pages. A null result is reported but still returned,
// and the callers dereference it.
std::unique_ptr<storage::PageFile> Pages(std::vector<uint8_t> bytes) {
    auto pages = testlib::MemoryPages(std::move(bytes));
    EXPECT_NE(pages, nullptr);
    return pages;
}

// ID Long, Flag Boolean, Name Text (var 0), Price Currency, Note Memo (var 1), Amount Numeric(18,2).
schema::TableDefinition Table() {
    schema::TableDefinition t = testlib::LaidOut(testlib::NewTable("T")
                                                     .Long("ID")
                                                     .Boolean("Flag")
                                                     .Text("Name", 50)
                                                     .Currency("Price")
                                                     .Memo("Note")
                                                     .Column("Amount", ColumnType::kNumeric));
    // Column 5 is Amount. With two decimals the stored 12345 means 123.45, and the scale expected
    // in the decoded Decimal comes from here, not from the row.
    t.columns[5].scale = 2;
    return t;
}

// Lays out a row as the format says: count, fixed area, variable data, offsets (last first), n, mask.
std::vector<uint8_t> Row(uint16_t column_count, std::vector<uint8_t> fixed,
                         std::vector<std::vector<uint8_t>> vars, uint32_t present_bits) {
    // Each part is appended in the order it has in the row, so r.size() is the position of
    // whatever comes next.
    std::vector<uint8_t> r;
    r.reserve(4096);
    r.push_back(static_cast<uint8_t>(column_count));
    r.push_back(static_cast<uint8_t>(column_count >> 8));
    for (uint8_t b : fixed) r.push_back(b);
    std::vector<uint16_t> offsets;
    for (const auto& v : vars) {
        // Offsets count from the start of the row, including the two bytes of the column count.
        // With the 29-byte fixed area the first variable field starts at 31.
        offsets.push_back(static_cast<uint16_t>(r.size()));
        for (uint8_t b : v) r.push_back(b);
    }
    offsets.push_back(static_cast<uint16_t>(r.size()));  // end of the variable data
    // Written backwards, with the end of data first and field 0 last. For a 7-byte name and a
    // 16-byte memo after the 29-byte fixed area, the offsets 31, 38 and 54 are stored as 54, 38,
    // 31.
    for (size_t i = offsets.size(); i-- > 0;) {
        r.push_back(static_cast<uint8_t>(offsets[i]));
        r.push_back(static_cast<uint8_t>(offsets[i] >> 8));
    }
    r.push_back(static_cast<uint8_t>(vars.size()));
    r.push_back(0);
    // One bit for each column, lowest bit first, rounded up to whole bytes: six columns take one
    // byte, nine would take two.
    for (size_t k = 0; k < (column_count + 7u) / 8; ++k)
        r.push_back(static_cast<uint8_t>(present_bits >> (8 * k)));
    return r;
}

// ID fills bytes 0 to 3, Price 4 to 11 and Amount 12 to 28, a sign byte followed by 16 bytes of
// magnitude. Flag has no bytes here because a Boolean's value is its bit in the null mask. Amount
// is the same -123.45 for each row.
std::vector<uint8_t> FixedArea(int32_t id, int64_t price) {
    std::vector<uint8_t> f(29);
    storage::StoreU32(f.data(), static_cast<uint32_t>(id));
    storage::StoreU64(f.data() + 4, static_cast<uint64_t>(price));
    f[12] = 0x80;                             // negative
    storage::StoreU32(f.data() + 25, 12345);  // least significant word last
    return f;
}

std::vector<uint8_t> InlineMemo(const std::string& ascii) {
    std::vector<uint8_t> d(12);
    // The top bit marks a value stored inside the row, and the rest is its length in bytes, not
    // characters: "hi" gives 0x80000004.
    storage::StoreU32(d.data(), 0x80000000u | static_cast<uint32_t>(ascii.size() * 2));
    for (char c : ascii) {
        // UTF-16 with the low byte first; the zero high byte is right only for ASCII input.
        d.push_back(static_cast<uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

TEST(RowReaderTest, DecodesValuesNullsAndRowsOlderThanColumns) {
    auto pages = Pages(std::vector<uint8_t>(4096 * 3));
    schema::TableDefinition t = Table();
    RowReader reader(*pages, t);
    std::vector<Value> v;

    // The leading FF FE marks compressed text, with one byte for each character instead of two.
    std::vector<uint8_t> name = {0xFF, 0xFE, 'A', 'r', 'i', 'a', 'l'};
    // All six presence bits are set, which is also what makes Flag true. The 5 is the page number
    // to name in an error.
    ASSERT_TRUE(reader.Decode(Row(6, FixedArea(7, -12345), {name, InlineMemo("hi")}, 0b111111), 5, &v).ok());
    Decimal amount;
    amount.negative = true;
    amount.magnitude = {12345, 0, 0};
    amount.scale = 2;
    EXPECT_EQ(v, (std::vector<Value>{Value::Long(7), Value::Boolean(true), Value::Text("Arial"),
                                     Value::Currency(-12345), Value::Text("hi"), Value::Numeric(amount)}));
    // Texts decoded over the texts of the row before (their buffers reused) hold only their own.
    std::vector<uint8_t> shorter = {0xFF, 0xFE, 'A', 'b'};
    ASSERT_TRUE(
        reader.Decode(Row(6, FixedArea(7, -12345), {shorter, InlineMemo("x")}, 0b111111), 5, &v).ok());
    // "Ab" is shorter than the "Arial" decoded into the same Value before, so a leftover tail
    // would show.
    EXPECT_EQ(v[2], Value::Text("Ab"));
    EXPECT_EQ(v[4], Value::Text("x"));

    // Null bits clear: Nulls, and the Boolean reads false.
    ASSERT_TRUE(reader.Decode(Row(6, FixedArea(8, 0), {{}, {}}, 0b000001), 5, &v).ok());
    // The fixed area still holds bytes for Price and Amount, 12345 among them, but a clear bit
    // must win over stored bytes.
    EXPECT_EQ(
        v, (std::vector<Value>{Value::Long(8), Value::Boolean(false), Value(), Value(), Value(), Value()}));

    // A row written when the table had only ID, Flag and Name: the later columns read as Null.
    ASSERT_TRUE(reader.Decode(Row(3, FixedArea(9, 0), {name}, 0b101), 5, &v).ok());
    // The mask 0b101 covers ID and Name, so Flag is false by its clear bit, while Price, Note and
    // Amount lie beyond the row's count of 3.
    EXPECT_EQ(v, (std::vector<Value>{Value::Long(9), Value::Boolean(false), Value::Text("Arial"), Value(),
                                     Value(), Value()}));
}

TEST(RowReaderTest, DamagedRowsAreErrorsNotReadsOutsideTheRow) {
    auto pages = Pages(std::vector<uint8_t>(4096 * 3));
    schema::TableDefinition t = Table();
    RowReader reader(*pages, t);
    std::vector<Value> v;
    // The starting point for the cases below, 56 bytes long. Its name is plain UTF-16, without the
    // compression marker.
    std::vector<uint8_t> good = Row(6, FixedArea(1, 0), {{'a', 0}, InlineMemo("x")}, 0b111111);
    struct Case {
        const char* why;
        std::vector<uint8_t> row;
    };
    // The count 0xFFFF asks for a mask of 8192 bytes in a three-byte row. In the last case the
    // mask says Price is present, but only five bytes stand where it needs to reach byte 12 of the
    // fixed area.
    std::vector<Case> cases = {
        {"one byte", {0x06}},
        {"null mask larger than the row", {0xFF, 0xFF, 0x01}},
        {"fixed area cut off", Row(6, std::vector<uint8_t>(5), {}, 0b001001)},
    };
    {
        auto r = good;  // variable offset pointing past the offset table
        // Counted back from the end: one mask byte, two bytes of variable count, then the last
        // table entry, which belongs to field 0. In this row that is byte 51.
        size_t first_offset = r.size() - 1 - 2 - 2;
        storage::StoreU16(r.data() + first_offset, 0x0FFF);
        cases.push_back({"variable offset out of range", r});
    }
    {
        auto r = good;  // variable count claiming more offsets than the row holds
        storage::StoreU16(r.data() + r.size() - 1 - 2, 0x7FFF);
        cases.push_back({"variable count too large", r});
    }
    {
        auto memo = InlineMemo("x");
        // Claims 500 bytes although only the two of "x" follow the descriptor.
        storage::StoreU32(memo.data(), 0x80000000u | 500);
        cases.push_back({"inline long value longer than its column",
                         Row(6, FixedArea(1, 0), {{'a', 0}, memo}, 0b111111)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Status s = reader.Decode(c.row, 9, &v);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.number(), ErrorNumber::kUnrecognizedFormat);
        // The page number passed to Decode must reach the message, so that damage can be located
        // in the file.
        EXPECT_NE(s.detail().find("page 9"), std::string::npos) << s.detail();
    }
}

// An LVAL page (page 2) with rows for a single-row value and a two-row chain.
// An LVAL page (page 2) with rows for a single-row value and a two-row chain (row 1 -> row 2).
std::vector<uint8_t> LongValuePages(bool chain_loops) {
    std::vector<uint8_t> file(4096 * 3);
    // Chain rows begin with a four-byte pointer to the next part, the row number in the first byte
    // and the page after it; zero ends the chain. Row 0 has no pointer because it is read as a
    // single-row value.
    std::vector<std::vector<uint8_t>> rows = {
        {'s', 'i', 'n', 'g', 'l', 'e'},
        {2, 2, 0, 0, 'h', 'e', 'l', 'l', 'o', ' '},  // next: row 2 of page 2
        {0, 0, 0, 0, 'w', 'o', 'r', 'l', 'd'},
    };
    if (chain_loops) rows[2] = {1, 2, 0, 0, 'w', 'o', 'r', 'l', 'd'};  // back to row 1
    testlib::PutDataPage(file, 2, 0x4C41564C, rows);                   // owner "LVAL"
    return file;
}

// Builds the 12-byte descriptor of a value stored on page 2. The form sits in the top bits of the
// length word: 0x40000000 for a single row, 0 for a chain.
std::vector<uint8_t> Descriptor(uint32_t form, uint32_t length, uint8_t row) {
    std::vector<uint8_t> d(12);
    storage::StoreU32(d.data(), form | length);
    d[4] = row;
    d[5] = 2;
    return d;
}

TEST(LongValueReaderTest, ReadsSingleRowsAndChainsAndStopsLoops) {
    auto pages = Pages(LongValuePages(false));
    std::vector<uint8_t> out;
    ASSERT_TRUE(ReadLongValue(*pages, Descriptor(0x40000000, 6, 0), 1, &out).ok());
    EXPECT_EQ(std::string(out.begin(), out.end()), "single");
    // The length counts text only, without the pointers: 6 bytes from row 1 and 5 from row 2.
    ASSERT_TRUE(ReadLongValue(*pages, Descriptor(0, 11, 1), 1, &out).ok());
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello world");

    struct Case {
        const char* why;
        bool loops;
        std::vector<uint8_t> descriptor;
    };
    // Lengths are set against the 6 bytes of row 0 and the 11 of the chain. The looping chain asks
    // for 1000 bytes, which could be gathered by going round again and again, so the reader has to
    // notice the loop itself.
    const Case kCases[] = {
        {"chain shorter than its length", false, Descriptor(0, 50, 1)},
        {"single row shorter than its length", false, Descriptor(0x40000000, 7, 0)},
        {"pointer to a missing row", false, Descriptor(0x40000000, 3, 9)},
        {"length beyond the file", false, Descriptor(0, 0x3FFFFFFF, 1)},
        {"chain that loops", true, Descriptor(0, 1000, 1)},
        {"descriptor cut off", false, std::vector<uint8_t>(5)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // Built anew for each case, since the looping chain needs other page contents.
        auto file = Pages(LongValuePages(c.loops));
        Status s = ReadLongValue(*file, c.descriptor, 1, &out);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.number(), ErrorNumber::kUnrecognizedFormat);
    }
}

}  // namespace
}  // namespace jet::rows
