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
        {"Код", "КОД", true},  // Cyrillic folds like Latin
        {"Вакансии", "вакансии", true},
        {"Κατάλογος", "ΚΑΤΆΛΟΓΟΣ", true},    // Greek, final sigma too
        {"Straße", "STRASSE", true},         // ß folds to ss
        {"Ǆemal", "ǆemal", true},            // a title-case digraph
        {"Ｔａｂｌｅ", "ｔａｂｌｅ", true},  // full-width letters
        {"𐐀", "𐐨", true},                    // beyond the BMP (Deseret)
        {"表", "表", true},
        {"Код", "Кот", false},
        {"\xFF\xFE"
         "A",
         "\xFF\xFE"
         "a",
         true},  // bytes that are no UTF-8 stay, the rest folds
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(NamesEqual(c.a, c.b), c.equal);
        EXPECT_EQ(FoldName(c.a) == FoldName(c.b), c.equal);  // the lookup key agrees
    }
}

}  // namespace
}  // namespace jet::schema
