#include "jet/query/text_collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace jet::query {
namespace {

TEST(TextCollationTest, FoldsCaseOfLatinGreekAndCyrillic) {
    struct Case {
        const char* in;
        const char* folded;
    };
    const Case kCases[] = {
        {"ABC xyz", "abc xyz"},
        {"ÄÖÜ äöü ß", "äöü äöü ß"},  // ß has no one-letter capital to fold from
        {"ÀÁÂÃÅÆÇÈÊËÌÍÎÏÐÑÒÓÔÕØÙÚÛÝÞ", "àáâãåæçèêëìíîïðñòóôõøùúûýþ"},
        {"× ÷", "× ÷"},              // signs between the letters stay
        {"ŁÓDŹ ŠŽŒŸ", "łódź šžœÿ"},  // Latin Extended-A, Windows-1252 extras
        {"ΑΒΓ Ωμέγα", "αβγ ωμέγα"},
        {"ПРИВЕТ Ёж", "привет ёж"},
        {"a\xff"
         "b",
         "a\xff"
         "b"},                     // bytes that are not UTF-8 are kept
        {"\xC1\x81", "\xC1\x81"},  // an overlong 'A' is no letter: kept, not folded to 'a'
        // A lead byte without its continuation is kept too, not folded as a Latin-1 capital (which
        // would take two bytes and write past the text's room).
        {"\xC3"
         "A\xC9",
         "\xC3"
         "a\xC9"},
        {"\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3",
         "\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FoldCase(c.in), c.folded);
    }
}

TEST(TextCollationTest, OrdersAsTheGeneralSortOrder) {
    // Each list is in General sort order; ties (equal on every level) are marked in the second table.
    const std::vector<std::vector<std::string>> kOrdered = {
        {"", " x", "!", "1", "10", "2", "a", "B", "c"},  // symbols, digits, letters; case-blind
        {"Muller", "Müller", "Mullers"},                 // accents count after the letters
        {"coop", "co-op", "cop"},                        // hyphen counts last
        {"Obrien", "O'Brien", "Obrienx"},                // apostrophe counts last
        {"Strasse", "Straßex"},                          // ß sorts as "ss"
        {"Apfel", "Ärger", "Arm", "Zebra"},              // Ä sorts with the A, not after Z
        {"Öl", "Zahl"},
        {"Cafe", "Café", "Cafés"},
        {"eé", "ée", "éé"},  // accents count from the left, unaccented letters before them too
        {"z", "α", "я"},     // other scripts after the Latin letters
    };
    for (const auto& list : kOrdered) {
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            SCOPED_TRACE(list[i] + " < " + list[i + 1]);
            EXPECT_LT(CompareText(list[i], list[i + 1]), 0);
            EXPECT_GT(CompareText(list[i + 1], list[i]), 0);
        }
    }
    struct Tie {
        const char* a;
        const char* b;
    };
    const Tie kTies[] = {{"ABC", "abc"}, {"Straße", "STRASSE"}, {"trail  ", "trail"}, {"ÄRGER", "ärger"}};
    for (const Tie& t : kTies) {
        SCOPED_TRACE(std::string(t.a) + " = " + t.b);
        EXPECT_EQ(CompareText(t.a, t.b), 0);
    }
}

}  // namespace
}  // namespace jet::query
