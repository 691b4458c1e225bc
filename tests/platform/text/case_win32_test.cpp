// Case on Windows is the system's own (LCMapStringEx, CompareStringEx), which differs from ICU's full
// folding on Linux where a letter's case partner is more than one letter.
#include <gtest/gtest.h>

#include "platform/text/case.h"

namespace platform::text {
namespace {

TEST(CaseWin32Test, TheSystemMapsLetterByLetterAndOrdersByLanguage) {
    // ß has no one-letter upper case: Windows keeps it, ICU folds it to "ss".
    EXPECT_EQ(UpperCase("straße"), "STRAßE");
    EXPECT_EQ(FoldCase("Straße"), "straße");
    EXPECT_EQ(LowerCase("ÄÖÜ"), "äöü");
    EXPECT_TRUE(EqualsCaseBlind("Übersicht.FRM", "übersicht.frm"));
    // The language's order: Ä with A, before B (by code points it would come after Z).
    EXPECT_LT(CompareCaseBlind("Äpfel", "Birne"), 0);
    EXPECT_LT(CompareCaseBlind("apfel", "Zebra"), 0);
    EXPECT_EQ(CompareCaseBlind("ABC", "abc"), 0);
}

}  // namespace
}  // namespace platform::text
