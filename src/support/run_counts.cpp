#include "support/run_counts.h"

#include <cstring>

#include "support/spill_file.h"

namespace support {

namespace {

// The added and overwritten entries, one record each in the spill, in the order counted: a header
// (table by position in gvCounts, change, then four lengths) and the texts (key, before, after).
// Entries are counted in the order a tree is walked, so a key mostly begins as the one before it
// (the path of the same group): only the rest is stored, after the number of bytes taken from the
// key before.
struct RecordHeader {
    uint32_t lTable;
    uint32_t lChange;
    uint32_t lSharedBytes;                          // the key's first bytes, those of the key counted before
    uint32_t lKeyBytes, lBeforeBytes, lAfterBytes;  // lKeyBytes: the rest of the key
};

std::vector<TableCounts> gvCounts;
size_t glChanges = 0;
SpillFile gobjChanges;
std::string gsLastKey;  // the key of the last entry stored

uint32_t TableIndex(std::string_view sTable) {
    // Few tables, each counted many times in a row: the last one counted is checked first.
    static size_t lLast = 0;
    if (lLast < gvCounts.size() && gvCounts[lLast].sTable == sTable) return static_cast<uint32_t>(lLast);
    for (size_t i = 0; i < gvCounts.size(); ++i) {
        if (gvCounts[i].sTable == sTable) {
            lLast = i;
            return static_cast<uint32_t>(i);
        }
    }
    gvCounts.push_back(TableCounts{std::string(sTable)});
    lLast = gvCounts.size() - 1;
    return static_cast<uint32_t>(lLast);
}

}  // namespace

void CountEntry(std::string_view sTable, Change change, std::string_view sKey, std::string_view sBefore,
                std::string_view sAfter) {
    const uint32_t lTable = TableIndex(sTable);
    TableCounts& objCounts = gvCounts[lTable];
    switch (change) {
        case Change::kAdded:
            ++objCounts.lAdded;
            break;
        case Change::kOverwritten:
            ++objCounts.lOverwritten;
            break;
        case Change::kKept:
            ++objCounts.lKept;
            return;  // counted only: the report lists no kept entry
    }
    size_t lShared = 0;
    while (lShared < sKey.size() && lShared < gsLastKey.size() && sKey[lShared] == gsLastKey[lShared])
        ++lShared;
    const std::string_view sRest = sKey.substr(lShared);
    const RecordHeader objHeader{lTable,
                                 static_cast<uint32_t>(change),
                                 static_cast<uint32_t>(lShared),
                                 static_cast<uint32_t>(sRest.size()),
                                 static_cast<uint32_t>(sBefore.size()),
                                 static_cast<uint32_t>(sAfter.size())};
    gobjChanges.Append(std::string_view(reinterpret_cast<const char*>(&objHeader), sizeof objHeader));
    gobjChanges.Append(sRest);
    gobjChanges.Append(sBefore);
    gobjChanges.Append(sAfter);
    ++glChanges;
    gsLastKey.assign(sKey);
}

void ForEachChange(const std::function<void(const EntryChange&)>& fnVisit) {
    // The records come back in pieces that may end inside a record: what is left of a piece is
    // carried into the next.
    std::string sCarry, sKey;
    const auto fnRecords = [&](std::string_view sBytes) {
        while (sBytes.size() >= sizeof(RecordHeader)) {
            RecordHeader h;
            std::memcpy(&h, sBytes.data(), sizeof h);
            const size_t lTexts = size_t{h.lKeyBytes} + h.lBeforeBytes + h.lAfterBytes;
            if (sBytes.size() < sizeof h + lTexts) break;
            const char* p = sBytes.data() + sizeof h;
            sKey.resize(h.lSharedBytes);
            sKey.append(p, h.lKeyBytes);
            fnVisit(EntryChange{gvCounts[h.lTable].sTable, static_cast<Change>(h.lChange), sKey,
                                std::string_view(p + h.lKeyBytes, h.lBeforeBytes),
                                std::string_view(p + h.lKeyBytes + h.lBeforeBytes, h.lAfterBytes)});
            sBytes.remove_prefix(sizeof h + lTexts);
        }
        return sBytes;
    };
    gobjChanges.ReadBack([&](std::string_view sPiece) {
        if (sCarry.empty()) {
            sCarry.assign(fnRecords(sPiece));
            return;
        }
        sCarry.append(sPiece);
        const std::string sRest(fnRecords(sCarry));
        sCarry = sRest;
    });
}

const std::vector<TableCounts>& CountsPerTable() { return gvCounts; }

uint64_t StoredChangeBytes() { return gobjChanges.Size(); }

CountsMark MarkCounts() { return CountsMark{glChanges, gobjChanges.Size(), gvCounts, gsLastKey}; }

void RestoreCounts(const CountsMark& objMark) {
    if (objMark.lChanges < glChanges) {
        glChanges = objMark.lChanges;
        gobjChanges.CutTo(objMark.lBytes);
    }
    gvCounts = objMark.vCounts;
    gsLastKey = objMark.sLastKey;
}

void ClearCounts() {
    gvCounts.clear();
    glChanges = 0;
    gobjChanges.Clear();
    gsLastKey.clear();
}

}  // namespace support
