// tests/support/spill_file_test.cpp
#include "support/spill_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Bytes that differ from position to position, so a piece read back out of place shows.
std::string Pattern(size_t lSize, char cSeed) {
    std::string s(lSize, '\0');
    for (size_t i = 0; i < lSize; ++i) s[i] = static_cast<char>(cSeed + static_cast<char>(i * 7 + i / 251));
    return s;
}

std::string Back(support::SpillFile& objSpill, size_t* pLargestPiece = nullptr) {
    std::string s;
    objSpill.ReadBack([&](std::string_view sPiece) {
        s.append(sPiece);
        if (pLargestPiece) *pLargestPiece = std::max(*pLargestPiece, sPiece.size());
    });
    return s;
}

TEST(SpillFileTest, BytesComeBackInOrderAcrossFlushesCutsAndLaterAppends) {
    support::SpillFile objSpill;
    EXPECT_EQ(Back(objSpill), "");
    // Small and large appends, past several buffer flushes (a flush happens at about 1 MiB).
    std::string sExpected;
    for (size_t lSize : {size_t{10}, size_t{700000}, size_t{3}, size_t{2500000}, size_t{400000}, size_t{0}}) {
        const std::string s = Pattern(lSize, static_cast<char>('a' + sExpected.size() % 13));
        objSpill.Append(s);
        sExpected += s;
    }
    EXPECT_EQ(objSpill.Size(), sExpected.size());
    size_t lLargest = 0;
    EXPECT_EQ(Back(objSpill, &lLargest), sExpected);
    EXPECT_LE(lLargest, size_t{1} << 20);

    // Appending goes on after a read, and a second read sees it all again.
    objSpill.Append("tail");
    sExpected += "tail";
    EXPECT_EQ(Back(objSpill), sExpected);

    // Cut back into what is already in the file, then into what is still buffered.
    for (size_t lCut : {size_t{1500000}, size_t{1500000 - 2}, size_t{1000}}) {
        SCOPED_TRACE(lCut);
        objSpill.CutTo(lCut);
        sExpected.resize(lCut);
        EXPECT_EQ(objSpill.Size(), lCut);
        const std::string s = Pattern(1200000, 'q');
        objSpill.Append(s);
        objSpill.Append("x");
        sExpected += s + "x";
        EXPECT_EQ(Back(objSpill), sExpected);
        objSpill.CutTo(sExpected.size() - 1);  // the "x" again, still in the buffer
        sExpected.pop_back();
        EXPECT_EQ(Back(objSpill), sExpected);
    }

    objSpill.Clear();
    EXPECT_EQ(objSpill.Size(), 0u);
    EXPECT_EQ(Back(objSpill), "");
    objSpill.Append("again");
    EXPECT_EQ(Back(objSpill), "again");
}

}  // namespace
