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

TEST(CaseTest, LowerCaseIntoMapsEveryOneAndTwoByteTextAsLowerCase) {
    // Every byte alone and every pair of bytes: ASCII, Latin-1 letters and the rest of U+0080..U+00FF,
    // sequences beyond Latin-1 cut short and invalid bytes. The buffer is reused from text to text.
    std::string out = "a much longer text than any of these";
    std::string text;
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            text.assign(1, static_cast<char>(a));
            if (b >= 0) text += static_cast<char>(b);
            LowerCaseInto(text, out);
            ASSERT_EQ(out, LowerCase(text)) << a << " " << b;
        }
    }
    // Every ASCII byte at every place of texts long enough to be lowered eight bytes at a time, with
    // a Latin-1 letter or a byte beyond Latin-1 among them.
    for (int a = 0; a < 128; ++a) {
        for (const std::string other : {"x", "Ä", "\xE2\x82\xAC"}) {
            for (size_t at = 0; at < 17; ++at) {
                text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{abc";
                text.insert(at, other);
                text[(at + 9) % text.size()] = static_cast<char>(a);
                LowerCaseInto(text, out);
                ASSERT_EQ(out, LowerCase(text)) << a << " " << at;
            }
        }
    }
    // Longer texts, with what only the host's mapping lowers among Latin-1 letters.
    for (const std::string s : {"ÄÖÜ ß ÀÉÎÕÞ × ÷ ÿ Straße", "Über ŸĀ Ω ΟΔΟΣ",
                                "a\xE2\x82\xAC"
                                "B",
                                "Gr\xFC\xDF"}) {
        LowerCaseInto(s, out);
        EXPECT_EQ(out, LowerCase(s)) << s;
    }
}

TEST(CaseTest, LowerLatin1IntoLowersTextInPartsAsAWhole) {
    std::string whole, left, right;
    const std::string text = "ÄRGER\xC2\x81ÖL Überwachung ×ÿ";
    ASSERT_TRUE(LowerLatin1Into(text, whole));
    EXPECT_EQ(whole, LowerCase(text));
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        const bool parts = LowerLatin1Into(std::string_view(text).substr(0, cut), left) &&
                           LowerLatin1Into(std::string_view(text).substr(cut), right);
        // A cut inside a character leaves a part that is not Latin-1 text.
        const bool inside = cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
        EXPECT_EQ(parts, !inside) << cut;
        if (parts) {
            EXPECT_EQ(left + right, whole) << cut;
        }
    }
    EXPECT_FALSE(LowerLatin1Into("Ω", left));
    EXPECT_FALSE(LowerLatin1Into("\xFF", left));
}

}  // namespace
}  // namespace platform::text
