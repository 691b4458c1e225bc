// Values set through Field.Value are converted to the column's type at once; defaults of new rows.
#include <gtest/gtest.h>

#include "jet/dao/dao_internal.h"
#include "testlib/dao_test_util.h"

namespace jet::dao {
namespace {

schema::ColumnDef Column(ColumnType type, uint16_t length = 0, const char* default_value = nullptr) {
    schema::ColumnDef c;
    c.name = "C";
    c.type = type;
    c.length = length;
    if (default_value != nullptr) c.properties.default_value = default_value;
    return c;
}

using testing::ErrorOf;

TEST(ColumnValueTest, ConvertsToTheColumnType) {
    EXPECT_EQ(ToColumnValue(Variant(12), Column(ColumnType::kText, 20)), Value::Text("12"));
    EXPECT_EQ(ToColumnValue(Variant("Müller"), Column(ColumnType::kText, 12)),
              Value::Text("Müller"));  // 6 chars
    EXPECT_EQ(ToColumnValue(Variant("7"), Column(ColumnType::kLong)), Value::Long(7));
    EXPECT_EQ(ToColumnValue(Variant(-100), Column(ColumnType::kInteger)), Value::Integer(-100));
    EXPECT_EQ(ToColumnValue(Variant(1), Column(ColumnType::kBoolean)), Value::Boolean(true));
    EXPECT_EQ(ToColumnValue(Variant(1.5), Column(ColumnType::kCurrency)), Value::Currency(15000));
    EXPECT_EQ(ToColumnValue(Variant(), Column(ColumnType::kLong)), Value());
    // A field given Empty is set to Null, not to "" or 0.
    EXPECT_EQ(ToColumnValue(Variant::Empty(), Column(ColumnType::kText, 20)), Value());
    EXPECT_EQ(ToColumnValue(Variant::Empty(), Column(ColumnType::kLong)), Value());
    EXPECT_EQ(ToColumnValue(Variant(std::string(70000, 'x')), Column(ColumnType::kMemo)).text().size(),
              70000u);
}

TEST(ColumnValueTest, RefusesWhatTheColumnCannotHold) {
    struct Case {
        Variant value;
        schema::ColumnDef column;
        int32_t number;
        const char* why;
    };
    const Case kCases[] = {
        {Variant("abcd"), Column(ColumnType::kText, 6), 3163, "four characters in Text(3)"},
        {Variant("abc"), Column(ColumnType::kLong), 13, "no number"},
        {Variant(40000), Column(ColumnType::kInteger), 3349, "beyond an Integer"},
        {Variant(256), Column(ColumnType::kByte), 3349, "beyond a Byte"},
        {Variant("2000-01-01"), Column(ColumnType::kDateTime), 13, "dates are not parsed from text"},
        {Variant("x"), Column(ColumnType::kOle), 13, "text into OLE"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ErrorOf([&] { (void)ToColumnValue(c.value, c.column); }), c.number);
    }
}

TEST(ColumnValueTest, EvaluatesLiteralDefaults) {
    struct Case {
        schema::ColumnDef column;
        Variant expected;
        const char* why;
    };
    const Case kCases[] = {
        {Column(ColumnType::kText, 510, "0"), Variant("0"), "a language column's default 0 is the text 0"},
        {Column(ColumnType::kText, 510, "\"\""), Variant(""), "the empty text"},
        {Column(ColumnType::kText, 510, "\"O\"\"K\""), Variant("O\"K"), "doubled quote"},
        {Column(ColumnType::kLong, 4, "0"), Variant(Value::Long(0)), "number column"},
        {Column(ColumnType::kInteger, 2, "-1"), Variant(Value::Integer(-1)), "a sign"},
        {Column(ColumnType::kBoolean, 1, "No"), Variant(Value::Boolean(false)), "Yes/No words"},
        {Column(ColumnType::kLong, 4, "=5"), Variant(Value::Long(5)), "a leading ="},
        {Column(ColumnType::kDateTime, 8, "Now()"), Variant(), "expressions are not evaluated"},
        {Column(ColumnType::kLong, 4, "\"x\""), Variant(), "a default the column cannot hold"},
        {Column(ColumnType::kLong, 4), Variant(), "no default"},
        {Column(ColumnType::kText, 510, ""), Variant(), "an empty property"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DefaultFor(c.column), c.expected) << DefaultFor(c.column).DebugString();
    }
}

}  // namespace
}  // namespace jet::dao
