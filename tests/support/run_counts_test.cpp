// tests/support/run_counts_test.cpp
#include "support/run_counts.h"

#include <gtest/gtest.h>

namespace {

using support::Change;

// An owned copy of one listed change, so that lists can be compared after ForEachChange has
// returned. The defaulted comparison covers every field, so a text landing in the wrong one shows.
struct Seen {
    std::string table;
    Change change;
    std::string key, before, after;
    bool operator==(const Seen&) const = default;
};

// Collects the changes in the order ForEachChange hands them over, copying the texts while the
// callback runs.
std::vector<Seen> Listed() {
    std::vector<Seen> seen;
    support::ForEachChange([&](const support::EntryChange& c) {
        seen.push_back(Seen{std::string(c.sTable), c.change, std::string(c.sKey), std::string(c.sBefore),
                            std::string(c.sAfter)});
    });
    return seen;
}

TEST(RunCountsTest, KeptEntriesAreCountedAndOnlyTheOthersListedInOrder) {
    // The counts are reached through free functions and outlast a single test, so each test clears
    // them before it counts.
    support::ClearCounts();
    support::CountEntry("TidxFonts", Change::kKept, "Arial");
    support::CountEntry("TidxTexts", Change::kAdded, "a | b");
    support::CountEntry("TidxFonts", Change::kOverwritten, "Tahoma", "Size=8", "Size=10");
    support::CountEntry("TidxTexts", Change::kKept, "c");
    support::CountEntry("Dateien", Change::kAdded, "FStart.frm");
    // An empty text before does not turn an overwritten entry into an added one: the kind passed
    // in decides.
    support::CountEntry("TidxTexts", Change::kOverwritten, "d", "", "L1031=x");

    // The list follows the order of the calls across tables, not grouped by table: TidxTexts
    // leads, because the first TidxFonts entry was kept.
    EXPECT_EQ(Listed(), (std::vector<Seen>{{"TidxTexts", Change::kAdded, "a | b", "", ""},
                                           {"TidxFonts", Change::kOverwritten, "Tahoma", "Size=8", "Size=10"},
                                           {"Dateien", Change::kAdded, "FStart.frm", "", ""},
                                           {"TidxTexts", Change::kOverwritten, "d", "", "L1031=x"}}));
    const std::vector<support::TableCounts>& counts = support::CountsPerTable();
    ASSERT_EQ(counts.size(), 3u);  // in the order first counted
    EXPECT_EQ(counts[0].sTable, "TidxFonts");
    // Arial was kept and Tahoma overwritten, which gives 0, 1, 1.
    EXPECT_EQ((std::vector<int32_t>{counts[0].lAdded, counts[0].lOverwritten, counts[0].lKept}),
              (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(counts[1].sTable, "TidxTexts");
    EXPECT_EQ((std::vector<int32_t>{counts[1].lAdded, counts[1].lOverwritten, counts[1].lKept}),
              (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(counts[2].sTable, "Dateien");

    support::ClearCounts();
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(support::CountsPerTable().empty());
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
    // Each key is set against the one before: "a | b" is wholly a start of its predecessor, ""
    // shares nothing, and in UTF-8 "ö" and "ü" share their first byte, so a common start can end
    // inside a letter.
    for (size_t i = 0; i < keys.size(); ++i) {
        support::CountEntry("T", Change::kAdded, keys[i]);
        support::CountEntry("T", Change::kKept, "kept " + keys[i]);  // not stored, not shared from
        expected.push_back(Seen{"T", Change::kAdded, keys[i], "", ""});
    }
    EXPECT_EQ(Listed(), expected);
    support::ClearCounts();
    // The last key before clearing was "a", also a start of this one; the first entry after
    // clearing must come back whole without it.
    support::CountEntry("T", Change::kOverwritten, "a | q", "v=1", "v=2");
    EXPECT_EQ(Listed(), (std::vector<Seen>{{"T", Change::kOverwritten, "a | q", "v=1", "v=2"}}));
}

TEST(RunCountsTest, ManyMegabytesOfEntriesAndADroppedStageComeBackExactly) {
    // Far more than the spill's buffer, so the entries are read back from its file, records lying
    // across the pieces it is read in; a stage dropped from a mark far back cuts into the file.
    support::ClearCounts();
    std::vector<Seen> expected;
    const auto fnCount = [&](int32_t i, const std::string& sStage) {
        // Neighbours share long starts: 250 gives "Systemtexte | kept | Gruppe 2 | Text 250", and
        // 251 differs only in its last digit.
        const std::string sKey = "Systemtexte | " + sStage + " | Gruppe " + std::to_string(i / 100) +
                                 " | Text " + std::to_string(i);
        // The lengths cycle through 0 to 36 here and 6 to 306 below, so records vary in size.
        const std::string sBefore(static_cast<size_t>(i % 37), 'b');
        const std::string sAfter = "L1031=" + std::string(static_cast<size_t>(i % 301), 'a');
        const Change change = i % 3 == 0 ? Change::kAdded : Change::kOverwritten;
        support::CountEntry("TidxTexts", change, sKey, change == Change::kAdded ? "" : sBefore,
                            change == Change::kAdded ? "" : sAfter);
        expected.push_back(Seen{"TidxTexts", change, sKey, change == Change::kAdded ? "" : sBefore,
                                change == Change::kAdded ? "" : sAfter});
    };
    for (int32_t i = 0; i < 20000; ++i) fnCount(i, "kept");
    const support::CountsMark mark = support::MarkCounts();
    // Taken together with the mark: cutting the expected list to this size mirrors RestoreCounts.
    const size_t kept = expected.size();
    for (int32_t i = 0; i < 20000; ++i) fnCount(i, "dropped");
    // The two stages overwrite 26,666 entries with about 174 bytes of texts on average, some 4.6
    // million bytes before any key is counted.
    EXPECT_GT(support::StoredChangeBytes(), 4u << 20);
    support::RestoreCounts(mark);
    expected.resize(kept);
    for (int32_t i = 0; i < 5000; ++i) fnCount(i, "after");
    const std::vector<Seen> listed = Listed();
    ASSERT_EQ(listed.size(), expected.size());
    // Compared one by one, so a failure names the first differing index instead of printing both
    // lists.
    for (size_t i = 0; i < listed.size(); ++i) ASSERT_EQ(listed[i], expected[i]) << i;
    // 20000 kept and 5000 after: the mark takes the dropped stage out of the totals as well as out
    // of the list.
    EXPECT_EQ(support::CountsPerTable()[0].lAdded + support::CountsPerTable()[0].lOverwritten, 25000);
    support::ClearCounts();
}

}  // namespace
