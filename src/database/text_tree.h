// database/text_tree.h
// A text tree as the merge pass holds it: the text map of one database, built compactly. Its rows
// are the texts read from TidxTexts (ID, ParentID, name and, on the side whose texts are copied,
// ParamNames, Description and the language list); its entries are what the reader visited, in that
// order: a text row under its key, or a group entry (a group below the root that holds no texts).
// The key is the lower-cased path below the root group; a second entry with an existing key is
// refused as the text map refuses it. All texts live in one arena and keys are found through an
// open-addressing table, so an entry costs a few dozen bytes beyond its texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_arena.h"

namespace MAccessDatabase {

// One entry's record, the fields of cTextInfo as views into its tree (valid while the tree lives
// and nothing is added to it).
struct TextRef {
    int32_t lID = 0;         // -1 in a group entry
    int32_t lParentID = 0;   // 0 in a group entry
    std::string_view sName;  // the path below the root, names' case as stored ("" on a key-only tree)
    std::string_view sParamNames;
    std::string_view sDescription;
    std::string_view sLanguages;
};

class TextTree {
 public:
    // bKeepValues: paths and values are kept (the client's side); otherwise only keys and IDs (the
    // single side, whose entries the merge only finds and edits by ID).
    explicit TextTree(bool bKeepValues) : bKeepValues_(bKeepValues) {}

    bool KeepsValues() const { return bKeepValues_; }

    // Stores a text row; its number for AddText. The values are ignored on a key-only tree.
    uint32_t AddRow(int32_t lID, int32_t lParentID, std::string_view sName, std::string_view sParamNames,
                    std::string_view sDescription, std::string_view sLanguages);
    std::string_view RowName(uint32_t lRow) const;

    // Adds the entry of row lRow under the key of sPath. A key that is present already is error 457,
    // as the text map raises it.
    void AddText(uint32_t lRow, std::string_view sPath);
    // Adds a group entry under the key of sPath; error 457 as above.
    void AddGroupEntry(std::string_view sPath);

    int32_t Count() const { return static_cast<int32_t>(vEntries_.size()); }
    TextRef At(int32_t lEntry) const;
    std::string_view Key(int32_t lEntry) const;
    // The entry of the key, -1 when there is none.
    int32_t Find(std::string_view sKey) const;

 private:
    struct Row {
        int32_t lID, lParentID;
        const char* pTexts;  // name, ParamNames, Description, languages, one after the other
        uint32_t lName, lParamNames, lDescription, lLanguages;
    };
    struct Entry {
        int64_t lRow;        // -1: a group entry
        const char* pTexts;  // key, then the path
        uint32_t lKey, lPath;
    };

    void AddEntry(int64_t lRow, std::string_view sPath);
    void Grow();

    bool bKeepValues_;
    support::TextArena objTexts_;
    std::vector<Row> vRows_;
    std::vector<Entry> vEntries_;
    std::vector<uint32_t> vSlots_;  // entry number + 1; 0 is free
    std::string sKeyBuffer_;
};

}  // namespace MAccessDatabase
