#include "database/text_tree.h"

#include <functional>

#include "database/merge_helpers.h"
#include "platform/error.h"

namespace MAccessDatabase {

namespace {
size_t HashOf(std::string_view sKey) { return std::hash<std::string_view>{}(sKey); }
}  // namespace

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
    return std::string_view(objRow.pTexts, objRow.lName);
}

void TextTree::AddText(uint32_t lRow, std::string_view sPath) { AddEntry(lRow, sPath); }

void TextTree::AddGroupEntry(std::string_view sPath) { AddEntry(-1, sPath); }

void TextTree::AddEntry(int64_t lRow, std::string_view sPath) {
    LowerTextInto(sPath, sKeyBuffer_);
    if (Find(sKeyBuffer_) >= 0)
        throw platform::Error(457, "This key is already associated with an element of this collection");
    if ((vEntries_.size() + 1) * 2 > vSlots_.size()) Grow();
    const std::string_view sKept = bKeepValues_ ? sPath : std::string_view();
    vEntries_.push_back(Entry{lRow, objTexts_.Append({sKeyBuffer_, sKept}),
                              static_cast<uint32_t>(sKeyBuffer_.size()),
                              static_cast<uint32_t>(sKept.size())});
    const size_t lMask = vSlots_.size() - 1;
    size_t i = HashOf(sKeyBuffer_) & lMask;
    while (vSlots_[i] != 0) i = (i + 1) & lMask;
    vSlots_[i] = static_cast<uint32_t>(vEntries_.size());
}

void TextTree::Grow() {
    std::vector<uint32_t> vSlots(vSlots_.empty() ? 64 : vSlots_.size() * 2, 0);
    const size_t lMask = vSlots.size() - 1;
    for (uint32_t lEntry = 0; lEntry < vEntries_.size(); ++lEntry) {
        size_t i = HashOf(Key(static_cast<int32_t>(lEntry))) & lMask;
        while (vSlots[i] != 0) i = (i + 1) & lMask;
        vSlots[i] = lEntry + 1;
    }
    vSlots_.swap(vSlots);
}

int32_t TextTree::Find(std::string_view sKey) const {
    if (vSlots_.empty()) return -1;
    const size_t lMask = vSlots_.size() - 1;
    for (size_t i = HashOf(sKey) & lMask; vSlots_[i] != 0; i = (i + 1) & lMask) {
        const auto lEntry = static_cast<int32_t>(vSlots_[i] - 1);
        if (Key(lEntry) == sKey) return lEntry;
    }
    return -1;
}

std::string_view TextTree::Key(int32_t lEntry) const {
    const Entry& objEntry = vEntries_[static_cast<size_t>(lEntry)];
    return std::string_view(objEntry.pTexts, objEntry.lKey);
}

TextRef TextTree::At(int32_t lEntry) const {
    const Entry& objEntry = vEntries_[static_cast<size_t>(lEntry)];
    TextRef objRef;
    if (objEntry.lPath != 0) objRef.sName = std::string_view(objEntry.pTexts + objEntry.lKey, objEntry.lPath);
    if (objEntry.lRow < 0) {
        objRef.lID = -1;
        return objRef;
    }
    const Row& objRow = vRows_[static_cast<size_t>(objEntry.lRow)];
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
