// database/text_tree.h
// A text tree as the merge pass holds it: the text map of one database, built compactly. Its rows
// are the texts read from TidxTexts (ID, ParentID, name and, on the side whose texts are copied,
// ParamNames, Description and the language list); its entries are what the reader visited, in that
// order: a text row under its key, or a group entry (a group below the root that holds no texts).
// The key is the lower-cased path below the root group; a second entry with an existing key is
// refused as the text map refuses it. All texts live in one arena, the paths a group's texts share
// once, and keys are found through an open-addressing table, so an entry costs a few dozen bytes
// beyond its row's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_arena.h"

namespace MAccessDatabase {

// One entry's record, the fields of cTextInfo as views (valid while the tree lives, nothing is added
// to it and the path buffer given to At is unchanged).
struct TextRef {
    int32_t lID = 0;               // -1 in a group entry
    int32_t lParentID = 0;         // 0 in a group entry
    std::string_view sName;        // the path below the root, names' case as stored
    std::string_view sParamNames;  // these three "" on a key-only tree
    std::string_view sDescription;
    std::string_view sLanguages;
};

class TextTree {
 public:
    // bKeepValues: the rows' values are kept (the client's side); otherwise only names and IDs (the
    // single side, whose entries the merge only finds and edits by ID).
    explicit TextTree(bool bKeepValues) : bKeepValues_(bKeepValues) {}

    bool KeepsValues() const { return bKeepValues_; }

    // Stores a text row; its number for AddText. The values are ignored on a key-only tree.
    uint32_t AddRow(int32_t lID, int32_t lParentID, std::string_view sName, std::string_view sParamNames,
                    std::string_view sDescription, std::string_view sLanguages);
    std::string_view RowName(uint32_t lRow) const;

    // Stores the part of the paths that the texts of one group share; its number for AddText.
    uint32_t AddPrefix(std::string_view sPrefix);
    // Adds the entry of row lRow: its path is prefix lPrefix followed by the row's name less its
    // first lNameCut bytes (none when the name is shorter). The key is the path in lower case; a key
    // that is present already is error 457, as the text map raises it.
    void AddText(uint32_t lRow, uint32_t lPrefix, size_t lNameCut);
    // Adds a group entry with the path sPath; error 457 as above.
    void AddGroupEntry(std::string_view sPath);

    int32_t Count() const { return static_cast<int32_t>(vEntries_.size()); }
    // The entry's record; its path is made in sPathBuffer.
    TextRef At(int32_t lEntry, std::string& sPathBuffer) const;
    // The entry's ID alone (-1 for a group entry), without making its path.
    int32_t IdAt(int32_t lEntry) const;
    // The entry's key, made in sKeyBuffer, and the hash Find takes with it.
    std::string_view Key(int32_t lEntry, std::string& sKeyBuffer) const;
    uint32_t KeyHash(int32_t lEntry) const { return vEntries_[static_cast<size_t>(lEntry)].lHash; }
    static uint32_t HashOf(std::string_view sKey);
    // The entry of the key, -1 when there is none; lHash is HashOf(sKey), from KeyHash of an entry of
    // another tree whose key it is.
    int32_t Find(std::string_view sKey) const { return Find(sKey, HashOf(sKey)); }
    int32_t Find(std::string_view sKey, uint32_t lHash) const;

    // What a lookup that several threads make at once works in: each thread has its own.
    struct Scratch {
        std::string sPath, sKey, sCandidatePath, sCandidateKey;
    };
    // The entry whose key is that of objOther's entry lOther, -1 when there is none, as Find gives
    // it; the trees are only read, so threads may call this at once, each with its own scratch.
    int32_t FindKeyOf(const TextTree& objOther, int32_t lOther, Scratch& objScratch) const;

 private:
    static constexpr uint32_t kNoRow = UINT32_MAX;  // a group entry
    struct Row {
        int32_t lID, lParentID;
        const char* pTexts;  // name, ParamNames, Description, languages, one after the other
        uint32_t lName, lParamNames, lDescription, lLanguages;
    };
    // Paths are not kept per entry: an entry is its group's prefix and its row's name, and its key
    // is made from them when it is compared, so a tree of 100,000 texts holds its paths once.
    struct Entry {
        uint32_t lRow;
        uint32_t lPrefix;
        uint32_t lNameCut;
        uint32_t lHash;  // of the key
    };

    void AddEntry(const Entry& objEntry);
    int32_t FindIn(std::string_view sKey, uint32_t lHash, std::string& sPath,
                   std::string& sCandidateKey) const;
    void PathOf(const Entry& objEntry, std::string& sPath) const;
    void Grow();

    bool bKeepValues_;
    support::TextArena objTexts_;
    std::vector<Row> vRows_;
    std::vector<std::string_view> vPrefixes_;
    std::vector<Entry> vEntries_;
    // Entry number + 1 (0 is free) with the entry's hash, so that a probe reads the entry itself only
    // when the hashes agree.
    struct Slot {
        uint32_t lEntry;
        uint32_t lHash;
    };
    std::vector<Slot> vSlots_;
    std::string sNewKey_;
    mutable std::string sPathBuffer_, sKeyBuffer_;
};

}  // namespace MAccessDatabase
