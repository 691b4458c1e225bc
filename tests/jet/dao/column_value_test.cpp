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

// Bytes that are not UTF-8 (a code page's text handed over as it is) are refused, on both ways a
// value reaches a text column, with the first bad byte named; UTF-8 of every length passes, U+FFFD
// itself included.
TEST(ColumnValueTest, TextThatIsNotUtf8IsRefusedNamingTheByte) {
    struct Case {
        std::string text;
        const char* named;  // in the detail; nullptr when the text is UTF-8
    };
    const Case kCases[] = {
        {"M\xFCller", "byte 0xFC at offset 1"},        // Latin-1 ü
        {"Stra\xC3", "byte 0xC3 at offset 4"},         // a sequence cut at the end
        {"\xC0\xAF", "byte 0xC0 at offset 0"},         // overlong '/'
        {"ok \xED\xA0\x80", "byte 0xED at offset 3"},  // a surrogate
        {"x\x80", "byte 0x80 at offset 1"},            // a stray continuation byte
        {"\xE2\x82"
         "A",
         "byte 0xE2 at offset 0"},  // a cut sequence that is two bytes long
        {"Müller € 漢 \xF0\x9F\x98\x80 \xEF\xBF\xBD", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        for (ColumnType type : {ColumnType::kText, ColumnType::kMemo}) {
            const schema::ColumnDef column = Column(type, type == ColumnType::kText ? 100 : 0);
            for (int way = 0; way < 2; ++way) {
                std::string detail;
                int32_t number = 0;
                try {
                    if (way == 0) {
                        (void)ToColumnValue(Variant(c.text), column);
                    } else {
                        Variant into;
                        AssignColumnValue(Variant(c.text), column, into);
                    }
                } catch (const Error& e) {
                    number = e.number();
                    detail = e.detail();
                }
                if (c.named == nullptr) {
                    EXPECT_EQ(number, 0) << detail;
                } else {
                    EXPECT_EQ(number, 13);
                    EXPECT_NE(detail.find(c.named), std::string::npos) << detail;
                }
            }
        }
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
