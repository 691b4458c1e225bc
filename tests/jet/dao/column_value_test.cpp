// Values set through Field.Value are converted to the column's type at once; defaults of new rows.
#include <gtest/gtest.h>

#include "jet/dao/dao_internal.h"
#include "testlib/engine/dao_test_util.h"
#include "testlib/engine/new_table.h"

namespace jet::dao {
namespace {

using testlib::ErrorOf;
using testlib::NewColumn;

TEST(ColumnValueTest, ConvertsToTheColumnType) {
    EXPECT_EQ(ToColumnValue(Variant(12), NewColumn("C", ColumnType::kText, 20)), Value::Text("12"));
    EXPECT_EQ(ToColumnValue(Variant("Müller"), NewColumn("C", ColumnType::kText, 12)),
              Value::Text("Müller"));  // 6 chars
    EXPECT_EQ(ToColumnValue(Variant("7"), NewColumn("C", ColumnType::kLong)), Value::Long(7));
    EXPECT_EQ(ToColumnValue(Variant(-100), NewColumn("C", ColumnType::kInteger)), Value::Integer(-100));
    EXPECT_EQ(ToColumnValue(Variant(1), NewColumn("C", ColumnType::kBoolean)), Value::Boolean(true));
    EXPECT_EQ(ToColumnValue(Variant(1.5), NewColumn("C", ColumnType::kCurrency)), Value::Currency(15000));
    EXPECT_EQ(ToColumnValue(Variant(), NewColumn("C", ColumnType::kLong)), Value());
    // A field given Empty is set to Null, not to "" or 0.
    EXPECT_EQ(ToColumnValue(Variant::Empty(), NewColumn("C", ColumnType::kText, 20)), Value());
    EXPECT_EQ(ToColumnValue(Variant::Empty(), NewColumn("C", ColumnType::kLong)), Value());
    EXPECT_EQ(
        ToColumnValue(Variant(std::string(70000, 'x')), NewColumn("C", ColumnType::kMemo)).text().size(),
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
        {Variant("abcd"), NewColumn("C", ColumnType::kText, 6), 3163, "four characters in Text(3)"},
        {Variant("abc"), NewColumn("C", ColumnType::kLong), 13, "no number"},
        {Variant(40000), NewColumn("C", ColumnType::kInteger), 3349, "beyond an Integer"},
        {Variant(256), NewColumn("C", ColumnType::kByte), 3349, "beyond a Byte"},
        {Variant("2000-01-01"), NewColumn("C", ColumnType::kDateTime), 13, "dates are not parsed from text"},
        {Variant("x"), NewColumn("C", ColumnType::kOle), 13, "text into OLE"},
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
            const schema::ColumnDef column = NewColumn("C", type, type == ColumnType::kText ? 100 : 0);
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
        schema::ColumnDef column;  // its properties: {allow zero length, required, default}
        Variant expected;
        const char* why;
    };
    const Case kCases[] = {
        {NewColumn("C", ColumnType::kText, 510, 0, {{}, {}, "0"}), Variant("0"),
         "a language column's default 0 is the text 0"},
        {NewColumn("C", ColumnType::kText, 510, 0, {{}, {}, "\"\""}), Variant(""), "the empty text"},
        {NewColumn("C", ColumnType::kText, 510, 0, {{}, {}, "\"O\"\"K\""}), Variant("O\"K"), "doubled quote"},
        {NewColumn("C", ColumnType::kLong, 4, 0, {{}, {}, "0"}), Variant(Value::Long(0)), "number column"},
        {NewColumn("C", ColumnType::kInteger, 2, 0, {{}, {}, "-1"}), Variant(Value::Integer(-1)), "a sign"},
        {NewColumn("C", ColumnType::kBoolean, 1, 0, {{}, {}, "No"}), Variant(Value::Boolean(false)),
         "Yes/No words"},
        {NewColumn("C", ColumnType::kLong, 4, 0, {{}, {}, "=5"}), Variant(Value::Long(5)), "a leading ="},
        {NewColumn("C", ColumnType::kDateTime, 8, 0, {{}, {}, "Now()"}), Variant(),
         "expressions are not evaluated"},
        {NewColumn("C", ColumnType::kLong, 4, 0, {{}, {}, "\"x\""}), Variant(),
         "a default the column cannot hold"},
        {NewColumn("C", ColumnType::kLong, 4), Variant(), "no default"},
        {NewColumn("C", ColumnType::kText, 510, 0, {{}, {}, ""}), Variant(), "an empty property"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DefaultFor(c.column), c.expected) << DefaultFor(c.column).DebugString();
    }
}

}  // namespace
}  // namespace jet::dao
