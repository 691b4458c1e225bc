#include "jet/index/key_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace jet::index {
namespace {

std::string Hex(const Key& k) {
    std::string s;
    char buf[4];
    for (uint8_t b : k) {
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b);
        s += buf;
    }
    return s;
}

schema::ColumnDef Column(ColumnType type, uint16_t length = 0) {
    schema::ColumnDef c;
    c.name = "c";
    c.type = type;
    c.length = length;
    return c;
}

std::string KeyOf(const schema::ColumnDef& column, const Value& v, bool ascending = true) {
    Key k;
    Status s = AppendColumnKey(column, ascending, v, k);
    return s.ok() ? Hex(k) : "error " + s.ToString();
}

TEST(KeyEncoderTest, NumbersSortAsUnsignedBytes) {
    struct Case { ColumnType type; Value value; bool ascending; const char* key; };
    const Case cases[] = {
        // type               value                        asc    key bytes
        {ColumnType::kLong,     Value::Long(1),              true,  "7F 80 00 00 01"},
        {ColumnType::kLong,     Value::Long(-3),             true,  "7F 7F FF FF FD"},
        {ColumnType::kLong,     Value::Long(0x0F000000),     true,  "7F 8F 00 00 00"},
        {ColumnType::kLong,     Value::Long(INT32_MIN),      true,  "7F 00 00 00 00"},
        {ColumnType::kLong,     Value(),                     true,  "00"},           // Null: flag only
        {ColumnType::kLong,     Value(),                     false, "FF"},
        {ColumnType::kLong,     Value::Long(1),              false, "80 7F FF FF FE"},  // descending inverts
        {ColumnType::kInteger,  Value::Integer(-2),          true,  "7F 7F FE"},
        {ColumnType::kByte,     Value::Byte(200),            true,  "7F C8"},        // no sign bit to turn
        {ColumnType::kCurrency, Value::Currency(10000),      true,  "7F 80 00 00 00 00 00 27 10"},
        {ColumnType::kDouble,   Value::Double(1.0),          true,  "7F BF F0 00 00 00 00 00 00"},
        {ColumnType::kDouble,   Value::Double(-1.0),         true,  "7F 40 0F FF FF FF FF FF FF"},
        {ColumnType::kSingle,   Value::Single(2.0f),         true,  "7F C0 00 00 00"},
        {ColumnType::kBoolean,  Value::Boolean(true),        true,  "7F 00"},
        {ColumnType::kBoolean,  Value::Boolean(false),       true,  "7F FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyOf(Column(c.type), c.value, c.ascending), c.key);
    }
}

TEST(KeyEncoderTest, TextInGeneralSortOrder) {
    struct Case { const char* text; const char* key; };
    const Case cases[] = {
        {"admin",    "7F 4A 4F 60 59 62 01 00"},
        {"ABC",      "7F 4A 4C 4D 01 00"},                          // case folds
        {"abc",      "7F 4A 4C 4D 01 00"},
        {"M\xC3\xBCller", "7F 60 6F 5E 5E 51 69 01 02 13 00"},      // ü = u + diaeresis in the accent section
        {"Stra\xC3\x9F" "e", "7F 6B 6D 69 4A 6B 6B 51 01 00"},      // ß = ss
        {"Caf\xC3\xA9", "7F 4D 4A 53 51 01 02 02 02 0E 00"},
        {"\xC3\x96l", "7F 64 5E 01 13 00"},
        {"co-op",    "7F 4D 64 64 66 01 01 01 01 80 0F 06 82 00"},  // hyphen recorded apart
        {"O'Brien",  "7F 64 4C 69 59 51 62 01 01 01 01 80 0B 06 80 00"},
        {"-1",       "7F 38 01 01 01 01 80 07 06 82 00"},
        {"  lead",   "7F 07 07 5E 51 4A 4F 01 00"},                  // leading blanks count
        {"trail  ",  "7F 6D 69 4A 59 5E 01 00"},                     // trailing blanks do not
        {"",         "7F 01 00"},
        {"\xE2\x82\xAC", "7F 35 A1 01 00"},                          // the euro sign of code page 1252
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyOf(Column(ColumnType::kText, 510), Value::Text(c.text)), c.key);
    }
}

TEST(KeyEncoderTest, DescendingTextIsInvertedAndEnded) {
    // ascending "ABC" = 7F | 4A 4C 4D 01 00; descending: 80 | ~(4A 4C 4D 01 00) 00
    EXPECT_EQ(KeyOf(Column(ColumnType::kText, 510), Value::Text("abc"), false), "80 B5 B3 B2 FE FF 00");
}

TEST(KeyEncoderTest, UnmappableTextIsAnErrorNotAKey) {
    const char* texts[] = {
        "\xE4\xB8\xAD",      // a CJK character: not in our table
        "a\xF0\x9F\x98\x80",  // outside the BMP
        "\xC3",              // broken UTF-8
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        Key k;
        Status s = AppendColumnKey(Column(ColumnType::kText, 510), true, Value::Text(t), k);
        EXPECT_EQ(s.number(), ErrorNumber::kNotSupported);
    }
    schema::ColumnDef other_order = Column(ColumnType::kText, 510);
    other_order.sort_order = 0x0407;
    Key k;
    EXPECT_EQ(AppendColumnKey(other_order, true, Value::Text("a"), k).number(), ErrorNumber::kNotSupported);
}

TEST(KeyEncoderTest, MultiColumnKeyConcatenatesInIndexOrder) {
    schema::TableDefinition t;
    t.name = "T";
    t.columns = {Column(ColumnType::kLong), Column(ColumnType::kText, 20)};
    t.columns[0].column_id = 0;
    t.columns[1].column_id = 1;
    schema::RealIndexDef idx;
    idx.columns = {{1, true}, {0, false}};
    auto key = EncodeKey(t, idx, {Value::Long(1), Value::Text("a")});
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(Hex(*key), "7F 4A 01 00 80 7F FF FF FE");
    EXPECT_FALSE(EncodeKey(t, idx, {Value::Long(1)}).ok());  // too few values
}

}  // namespace
}  // namespace jet::index
