// tests/support/run_counts_test.cpp
#include "support/run_counts.h"

#include <gtest/gtest.h>

namespace {

using support::Change;

// Holds its own copies of what the callback is given, so a list stays comparable after the counts
// are cleared.
struct Seen {
    std::string table;
    Change change;
    std::string key, before, after;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Listed() {
    std::vector<Seen> seen;
    support::ForEachChange([&](const support::EntryChange& c) {
        seen.push_back(Seen{std::string(c.sTable), c.change, std::string(c.sKey), std::string(c.sBefore),
                            std::string(c.sAfter)});
    });
    return seen;
}

// Kept entries raise a counter but leave no entry in the list. The list runs in the order of the
// calls across all tables, while the counts are grouped per table.
TEST(RunCountsTest, KeptEntriesAreCountedAndOnlyTheOthersListedInOrder) {
    support::ClearCounts();
    support::CountEntry("TidxFonts", Change::kKept, "Arial");
    support::CountEntry("TidxTexts", Change::kAdded, "a | b");
    support::CountEntry("TidxFonts", Change::kOverwritten, "Tahoma", "Size=8", "Size=10");
    support::CountEntry("TidxTexts", Change::kKept, "c");
    support::CountEntry("Dateien", Change::kAdded, "FStart.frm");
    // An overwritten entry may have an empty former value and still counts as overwritten, not as
    // added.
    support::CountEntry("TidxTexts", Change::kOverwritten, "d", "", "L1031=x");

    EXPECT_EQ(Listed(), (std::vector<Seen>{{"TidxTexts", Change::kAdded, "a | b", "", ""},
                                           {"TidxFonts", Change::kOverwritten, "Tahoma", "Size=8", "Size=10"},
                                           {"Dateien", Change::kAdded, "FStart.frm", "", ""},
                                           {"TidxTexts", Change::kOverwritten, "d", "", "L1031=x"}}));
    const std::vector<support::TableCounts>& counts = support::CountsPerTable();
    ASSERT_EQ(counts.size(), 3u);  // in the order first counted
    EXPECT_EQ(counts[0].sTable, "TidxFonts");
    // TidxFonts got Arial as kept and Tahoma as overwritten, hence 0, 1, 1.
    EXPECT_EQ((std::vector<int32_t>{counts[0].lAdded, counts[0].lOverwritten, counts[0].lKept}),
              (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(counts[1].sTable, "TidxTexts");
    EXPECT_EQ((std::vector<int32_t>{counts[1].lAdded, counts[1].lOverwritten, counts[1].lKept}),
              (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(counts[2].sTable, "Dateien");

    support::ClearCounts();
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(support::CountsPerTable().empty());
    // Counting goes on after a clear without any other preparation, and nothing of the old list
    // returns.
    support::CountEntry("TidxFonts", Change::kAdded, "Neu");
    EXPECT_EQ(Listed(), (std::vector<Seen>{{"TidxFonts", Change::kAdded, "Neu", "", ""}}));
}

TEST(RunCountsTest, KeysSharingTheirStartWithTheOneBeforeComeBackWhole) {
    support::ClearCounts();
    // clang-format off
    const std::vector<std::string> keys{
        "a | b | c", "a | b | d", "a | b", "a | b | c | e", "", "x", "a | b | c | e", "ä | ö", "ä | ü", "a",
    };
    // clang-format on
    std::vector<Seen> expected;
    // Neighbouring keys share their start to different lengths: "a | b" lies wholly inside the key
    // before it, "x" shares nothing, and "ä | ö" and "ä | ü" part in the middle of a UTF-8
    // character, as ö and ü have the same first byte.
    for (size_t i = 0; i < keys.size(); ++i) {
        support::CountEntry("T", Change::kAdded, keys[i]);
        support::CountEntry("T", Change::kKept, "kept " + keys[i]);  // not stored, not shared from
        expected.push_back(Seen{"T", Change::kAdded, keys[i], "", ""});
    }
    EXPECT_EQ(Listed(), expected);
    support::ClearCounts();
    // The last key before the clear was "a". The new one begins the same way but must come back
    // whole, with nothing borrowed from the cleared list.
    support::CountEntry("T", Change::kOverwritten, "a | q", "v=1", "v=2");
    EXPECT_EQ(Listed(), (std::vector<Seen>{{"T", Change::kOverwritten, "a | q", "v=1", "v=2"}}));
}

}  // namespace
