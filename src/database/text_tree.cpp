#include "database/text_tree.h"

#include <algorithm>
#include <functional>

#include "database/merge_helpers.h"
#include "platform/error.h"

namespace MAccessDatabase {

uint32_t TextTree::HashOf(std::string_view sKey) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(sKey));
}

uint32_t TextTree::AddRow(int32_t lID, int32_t lParentID, std::string_view sName,
                          std::string_view sParamNames, std::string_view sDescription,
                          std::string_view sLanguages) {
    if (!bKeepValues_) sParamNames = sDescription = sLanguages = {};
    vRows_.push_back(Row{lID, lParentID, objTexts_.Append({sName, sParamNames, sDescription, sLanguages}),
                         static_cast<uint32_t>(sName.size()), static_cast<uint32_t>(sParamNames.size()),
                         static_cast<uint32_t>(sDescription.size()),
                         static_cast<uint32_t>(sLanguages.size())});
    return static_cast<uint32_t>(vRows_.size() - 1);
}

std::string_view TextTree::RowName(uint32_t lRow) const {
    const Row& objRow = vRows_[lRow];
    return objRow.pTexts == nullptr ? std::string_view() : std::string_view(objRow.pTexts, objRow.lName);
}

uint32_t TextTree::AddPrefix(std::string_view sPrefix) {
    const char* pKept = objTexts_.Append({sPrefix});
    vPrefixes_.emplace_back(pKept == nullptr ? "" : pKept, sPrefix.size());
    return static_cast<uint32_t>(vPrefixes_.size() - 1);
}

void TextTree::AddText(uint32_t lRow, uint32_t lPrefix, size_t lNameCut) {
    const auto lCut = static_cast<uint32_t>(std::min<size_t>(lNameCut, vRows_[lRow].lName));
    AddEntry(Entry{lRow, lPrefix, lCut, 0});
}

void TextTree::AddGroupEntry(std::string_view sPath) { AddEntry(Entry{kNoRow, AddPrefix(sPath), 0, 0}); }

void TextTree::PathOf(const Entry& objEntry, std::string& sPath) const {
    sPath.assign(vPrefixes_[objEntry.lPrefix]);
    if (objEntry.lRow != kNoRow) sPath.append(RowName(objEntry.lRow).substr(objEntry.lNameCut));
}

void TextTree::AddEntry(const Entry& objNew) {
    PathOf(objNew, sPathBuffer_);
    LowerTextInto(sPathBuffer_, sNewKey_);
    Entry objEntry = objNew;
    objEntry.lHash = HashOf(sNewKey_);
    if (Find(sNewKey_, objEntry.lHash) >= 0)
        throw platform::Error(platform::ErrorNumber::kKeyAlreadyInCollection,
                              "This key is already associated with an element of this collection");
    if ((vEntries_.size() + 1) * 2 > vSlots_.size()) Grow();
    vEntries_.push_back(objEntry);
    const size_t lMask = vSlots_.size() - 1;
    size_t i = objEntry.lHash & lMask;
    while (vSlots_[i].lEntry != 0) i = (i + 1) & lMask;
    vSlots_[i] = Slot{static_cast<uint32_t>(vEntries_.size()), objEntry.lHash};
}

void TextTree::Grow() {
    std::vector<Slot> vSlots(vSlots_.empty() ? 64 : vSlots_.size() * 2, Slot{0, 0});
    const size_t lMask = vSlots.size() - 1;
    for (const Slot& objSlot : vSlots_) {
        if (objSlot.lEntry == 0) continue;
        size_t i = objSlot.lHash & lMask;
        while (vSlots[i].lEntry != 0) i = (i + 1) & lMask;
        vSlots[i] = objSlot;
    }
    vSlots_.swap(vSlots);
}

int32_t TextTree::Find(std::string_view sKey, uint32_t lHash) const {
    return FindIn(sKey, lHash, sPathBuffer_, sKeyBuffer_);
}

int32_t TextTree::FindIn(std::string_view sKey, uint32_t lHash, std::string& sPath,
                         std::string& sCandidateKey) const {
    if (vSlots_.empty()) return -1;
    const size_t lMask = vSlots_.size() - 1;
    for (size_t i = lHash & lMask; vSlots_[i].lEntry != 0; i = (i + 1) & lMask) {
        if (vSlots_[i].lHash != lHash) continue;
        const auto lEntry = static_cast<int32_t>(vSlots_[i].lEntry - 1);
        PathOf(vEntries_[static_cast<size_t>(lEntry)], sPath);
        LowerTextInto(sPath, sCandidateKey);
        if (sCandidateKey == sKey) return lEntry;
    }
    return -1;
}

int32_t TextTree::FindKeyOf(const TextTree& objOther, int32_t lOther, Scratch& objScratch) const {
    const Entry& objEntry = objOther.vEntries_[static_cast<size_t>(lOther)];
    objOther.PathOf(objEntry, objScratch.sPath);
    LowerTextInto(objScratch.sPath, objScratch.sKey);
    return FindIn(objScratch.sKey, objEntry.lHash, objScratch.sCandidatePath, objScratch.sCandidateKey);
}

std::string_view TextTree::Key(int32_t lEntry, std::string& sKeyBuffer) const {
    PathOf(vEntries_[static_cast<size_t>(lEntry)], sPathBuffer_);
    LowerTextInto(sPathBuffer_, sKeyBuffer);
    return sKeyBuffer;
}

int32_t TextTree::IdAt(int32_t lEntry) const {
    const Entry& objEntry = vEntries_[static_cast<size_t>(lEntry)];
    return objEntry.lRow == kNoRow ? -1 : vRows_[objEntry.lRow].lID;
}

TextRef TextTree::At(int32_t lEntry, std::string& sPathBuffer) const {
    const Entry& objEntry = vEntries_[static_cast<size_t>(lEntry)];
    PathOf(objEntry, sPathBuffer);
    TextRef objRef;
    objRef.sName = sPathBuffer;
    if (objEntry.lRow == kNoRow) {
        objRef.lID = -1;
        return objRef;
    }
    const Row& objRow = vRows_[objEntry.lRow];
    objRef.lID = objRow.lID;
    objRef.lParentID = objRow.lParentID;
    // A row whose texts are all empty has no place in the arena.
    const char* p = objRow.pTexts == nullptr ? "" : objRow.pTexts + objRow.lName;
    objRef.sParamNames = std::string_view(p, objRow.lParamNames);
    p += objRow.lParamNames;
    objRef.sDescription = std::string_view(p, objRow.lDescription);
    p += objRow.lDescription;
    objRef.sLanguages = std::string_view(p, objRow.lLanguages);
    return objRef;
}

}  // namespace MAccessDatabase
