#include "jet/schema/names.h"

#include <gtest/gtest.h>

namespace jet::schema {
namespace {

TEST(NamesTest, CompareWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case kCases[] = {
        {"TidxFonts", "tidxfonts", true},
        {"\xC3\x84nderung", "\xC3\xA4nderung", true},  // Ä / ä
        {"Gr\xC3\x96\xC3\x9F"
         "e",
         "gr\xC3\xB6\xC3\x9F"
         "e",
         true},                           // Ö / ö, ß stays
        {"\xC3\x97", "\xC3\xB7", false},  // × and ÷ are no letter pair
        {"Name", "Names", false},
        {"Ü", "U", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(NamesEqual(c.a, c.b), c.equal);
    }
}

}  // namespace
}  // namespace jet::schema
