#include "platform/text/case.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(CaseTest, GermanLettersFoldWithTheirPartners) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case kCases[] = {
        {"ÄÖÜ", "äöü", true},
        {"Straße", "STRASSE", true},  // folding expands ß
        {"Übersicht.frm", "übersicht.FRM", true},
        {"Ärger", "Arger", false},        // an umlaut is not its base letter
        {"\xC4rger", "\xE4rger", false},  // ANSI bytes: not UTF-8, only ASCII folds
        {"ab\xC4", "AB\xC4", true},
        {"", "", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EqualsCaseBlind(c.a, c.b), c.equal);
    }
    EXPECT_EQ(LowerCase("ÄÖÜ Abc É"), "äöü abc é");
    EXPECT_EQ(UpperCase("äöü abc"), "ÄÖÜ ABC");
    EXPECT_EQ(LowerCase("A\xC4"), "a\xC4");
    EXPECT_LT(CompareCaseBlind("apfel", "Birne"), 0);
    EXPECT_EQ(CharCount("a\xC2\x81"
                        "ä"),
              3u);
    EXPECT_EQ(CharCount("\xFF\xFE"), 2u);
    EXPECT_TRUE(IsValidUtf8("Grüße"));
    EXPECT_FALSE(
        IsValidUtf8("Gr\xFC\xDF"
                    "e"));
}

}  // namespace
}  // namespace platform::text
