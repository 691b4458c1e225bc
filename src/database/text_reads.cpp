// database/text_reads.cpp
// A pass holds both trees as compact text trees (text_tree.h): the client's with everything a new or
// edited text takes from it, the single database's with keys and IDs only. A tree is read from two
// reads of the tables, not from two queries per group.
#include "database/text_reads.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "platform/memory/free_memory.h"
#include "support/ErrorTrap.h"
#include "support/side_by_side.h"

namespace MAccessDatabase {

namespace {

void AppendValue(const jet::dao::Variant& vValue, std::string& sOut) {
    if (vValue.IsNull()) return;
    // A text is appended as it is held, not copied first.
    if (vValue.Kind() == jet::Value::Kind::kText) {
        sOut += vValue.value().text();
    } else {
        sOut += vValue.AsText();
    }
}

}  // namespace

TextColumns ColumnsOf(const jet::dao::Recordset& rs) {
    jet::dao::Fields colFields = rs.GetFields();
    std::vector<jet::dao::Field> vLanguages;
    const int32_t lCount = colFields.Count();
    for (int32_t i = 0; i < lCount; ++i) {
        jet::dao::Field fld = colFields[i];
        if (IsLanguageColumn(fld.Name())) vLanguages.push_back(fld);
    }
    return TextColumns{std::move(vLanguages), rs.Fields("ID"), rs.Fields("ParentID"),
                       rs.Fields("Description"), rs.Fields("ParamNames")};
}

void ReadTextValues(const TextColumns& objColumns, TextValues& objValues) {
    objValues.sLanguages.clear();
    for (const jet::dao::Field& fld : objColumns.vLanguages) {
        if (!objValues.sLanguages.empty()) objValues.sLanguages += msSeparator;
        objValues.sLanguages += fld.Name();
        objValues.sLanguages += msSeparator;
        AppendValue(fld.Value(), objValues.sLanguages);
    }
    objValues.lID = objColumns.fldID.Value().AsLong();
    objValues.lParentID = objColumns.fldParentID.Value().AsLong();
    objValues.sDescription.clear();
    AppendValue(objColumns.fldDescription.Value(), objValues.sDescription);
    objValues.sParamNames.clear();
    AppendValue(objColumns.fldParamNames.Value(), objValues.sParamNames);
}

namespace {

// ---- Reading a tree --------------------------------------------------------------------------------

// The group and text tables of one database, read once per tree: each query of the reader ("the
// groups below G, by name", "the texts of G, by name") is answered from here. Both lists keep the
// order of one query by name over the whole table, so every group's part of them is in the order
// its own query would give, and the tree costs two reads instead of two queries per group. Only the
// texts of groups the reader visits are kept, as rows of the tree being read.
struct GroupRow {
    int32_t lID = 0;
    std::string sName;
    std::optional<int32_t> lType;  // none when Null
};
constexpr uint32_t kNoRecord = UINT32_MAX;  // a text whose record could not be read
struct TreeSnapshot {
    std::unordered_map<int32_t, std::vector<GroupRow>> dicGroups;  // by ParentID
    std::unordered_map<int32_t, std::vector<uint32_t>> dicTexts;   // rows of the tree, by ParentID
};

// Whether a group takes part: the root of the kind at the top level; below it any group of the
// system texts, and only groups of type 0 of the user texts.
bool GroupCounts(const TextKind& objKind, const GroupRow& objGroup, bool bTopLevel) {
    if (!bTopLevel && objKind.bSystem) return true;
    const int32_t lWanted = bTopLevel && objKind.bSystem ? -100 : 0;
    return objGroup.lType && *objGroup.lType == lWanted;
}

// The groups the reader visits from lParentGroupID: the groups whose texts it reads.
std::unordered_set<int32_t> VisitedGroups(const TextKind& objKind, const TreeSnapshot& objSnapshot,
                                          int32_t lParentGroupID) {
    std::unordered_set<int32_t> setVisited;
    std::vector<std::pair<int32_t, bool>> vPending{{lParentGroupID, lParentGroupID == 0}};
    while (!vPending.empty()) {
        const auto [lParent, bTopLevel] = vPending.back();
        vPending.pop_back();
        auto itGroups = objSnapshot.dicGroups.find(lParent);
        if (itGroups == objSnapshot.dicGroups.end()) continue;
        for (const GroupRow& objGroup : itGroups->second) {
            if (!GroupCounts(objKind, objGroup, bTopLevel)) continue;
            if (setVisited.insert(objGroup.lID).second) vPending.emplace_back(objGroup.lID, false);
        }
    }
    return setVisited;
}

// Every group of db by ParentID, in the order of one query by name.
void ReadGroups(jet::dao::Database& db, TreeSnapshot& objSnapshot) {
    jet::dao::Recordset rsGroups = db.OpenRecordset(
        "SELECT TidxGroups.ID, TidxGroups.Name, TidxGroups.ParentID, TidxGroups.Type FROM TidxGroups "
        "Order By TidxGroups.Name");
    {
        const jet::dao::Field fldID = rsGroups.Fields("ID");
        const jet::dao::Field fldName = rsGroups.Fields("Name");
        const jet::dao::Field fldParent = rsGroups.Fields("ParentID");
        const jet::dao::Field fldType = rsGroups.Fields("Type");
        for (; !rsGroups.AtEOF(); rsGroups.MoveNext()) {
            // A row whose ParentID is Null is below no group: no "ParentID=n" finds it.
            const jet::dao::Variant& vParent = fldParent.Value();
            if (vParent.IsNull()) continue;
            GroupRow objGroup{fldID.Value().AsLong(), FieldText(fldName.Value()), std::nullopt};
            const jet::dao::Variant& vType = fldType.Value();
            if (!vType.IsNull()) objGroup.lType = vType.AsLong();
            objSnapshot.dicGroups[vParent.AsLong()].push_back(std::move(objGroup));
        }
    }
    rsGroups.Close();
}

// The other kind's share of a text table read by one pass, held for the other kind's pass: the rows of
// the groups that pass visits, as its own read would give them, as rows of the tree it is to build.
// Nothing of it is reported: a row that cannot be read leaves it unfinished, and the other pass then
// reads the table itself and reports what fails as its own read would.
struct HeldRead {
    explicit HeldRead(bool bKeepValues) : objTree(bKeepValues) {}
    std::unordered_set<int32_t> setVisited;  // the groups whose texts are held
    TreeSnapshot objSnapshot;
    TextTree objTree;
    bool bFinished = false;
};

// The texts of the groups in setVisited into objSnapshot, as rows of objTree, in the order of one
// query by name; those of the groups pHeld visits into it. Rows of other groups are passed over
// after their ParentID.
void ReadTexts(jet::dao::Database& db, const std::unordered_set<int32_t>& setVisited,
               TreeSnapshot& objSnapshot, TextTree& objTree, HeldRead* pHeld) {
    // The single side keeps keys and IDs only, so it reads no more columns than those.
    jet::dao::Recordset rsTexts =
        db.OpenRecordset(objTree.KeepsValues() ? "SELECT * FROM TidxTexts Order By TidxTexts.Name"
                                               : "SELECT TidxTexts.ID, TidxTexts.ParentID, TidxTexts.Name "
                                                 "FROM TidxTexts Order By TidxTexts.Name");
    {
        const jet::dao::Field fldParent = rsTexts.Fields("ParentID");
        const jet::dao::Field fldName = rsTexts.Fields("Name");
        const jet::dao::Field fldID = rsTexts.Fields("ID");
        std::optional<TextColumns> objColumns;
        if (objTree.KeepsValues()) objColumns = ColumnsOf(rsTexts);
        TextValues objValues;
        // The current row as a row of objInto.
        auto fnAddRow = [&](TextTree& objInto, int32_t lParentID, const std::string& sName) {
            if (objColumns) {
                ReadTextValues(*objColumns, objValues);
                return objInto.AddRow(objValues.lID, objValues.lParentID, sName, objValues.sParamNames,
                                      objValues.sDescription, objValues.sLanguages);
            }
            return objInto.AddRow(fldID.Value().AsLong(), lParentID, sName, {}, {}, {});
        };
        bool bHeldFails = false;
        std::string sName;  // of the current row
        for (; !rsTexts.AtEOF(); rsTexts.MoveNext()) {
            const jet::dao::Variant& vParent = fldParent.Value();
            if (vParent.IsNull()) continue;
            const int32_t lParentID = vParent.AsLong();
            const bool bOwn = setVisited.count(lParentID) != 0;
            const bool bHeld = pHeld != nullptr && pHeld->setVisited.count(lParentID) != 0;
            if (bOwn) {
                // A row both passes read (a group ID that two groups have) is read by each.
                if (bHeld) bHeldFails = true;
                sName.clear();
                AppendValue(fldName.Value(), sName);
                // The record as GetTextInfo builds it, reported under its name.
                const uint32_t lRow = support::ErrorTrap(support::Trap::kGetTextInfo, kNoRecord,
                                                         [&] { return fnAddRow(objTree, lParentID, sName); });
                objSnapshot.dicTexts[lParentID].push_back(lRow);
            } else if (bHeld && !bHeldFails) {
                try {
                    sName.clear();
                    AppendValue(fldName.Value(), sName);
                    const uint32_t lRow = fnAddRow(pHeld->objTree, lParentID, sName);
                    pHeld->objSnapshot.dicTexts[lParentID].push_back(lRow);
                } catch (...) {
                    bHeldFails = true;
                }
            }
        }
        if (pHeld != nullptr) pHeld->bFinished = !bHeldFails;
    }
    rsTexts.Close();
}

void ReadSnapshot(const TextKind& objKind, jet::dao::Database& db, int32_t lParentGroupID,
                  TreeSnapshot& objSnapshot, TextTree& objTree) {
    ReadGroups(db, objSnapshot);
    ReadTexts(db, VisitedGroups(objKind, objSnapshot, lParentGroupID), objSnapshot, objTree, nullptr);
}

// Adds an entry to the tree. Two entries of one group whose names differ only in case collide; the
// collision is reported and only the colliding entry is left out, so the rest of the level is still
// read and no entry of the single database looks missing.
template <typename Add>
void AddToTree(const TextKind& objKind, Add fnAdd) {
    support::ErrorTrap(objKind.eReaderTrap, false, [&] {
        fnAdd();
        return true;
    });
}

// sRootName is the name of the root group the paths are below: set at the top level (bRootSet then
// true), read below it.
void ReadTree(const TextKind& objKind, const TreeSnapshot& objSnapshot, int32_t lParentGroupID,
              const std::string& sParentPath, TextTree& objTree, std::string& sRootName, bool& bRootSet) {
    support::ErrorTrap(objKind.eReaderTrap, false, [&] {
        auto itGroups = objSnapshot.dicGroups.find(lParentGroupID);
        if (itGroups == objSnapshot.dicGroups.end()) return true;
        for (const GroupRow& objGroup : itGroups->second) {
            if (!GroupCounts(objKind, objGroup, lParentGroupID == 0)) continue;
            if (lParentGroupID == 0) {
                sRootName = objGroup.sName;
                bRootSet = true;
            }
            const std::string sGroupPath = sParentPath + msSeparator + objGroup.sName;
            // A group cannot hold itself; a damaged tree that says so would be read without end.
            if (objGroup.lID != lParentGroupID)
                ReadTree(objKind, objSnapshot, objGroup.lID, sGroupPath, objTree, sRootName, bRootSet);

            // Paths start with the separator, the root's name and a separator: all dropped, so that
            // both databases' paths are relative to their own root group. Byte lengths throughout.
            const size_t lRootBytes = sRootName.size() + 2 * msSeparator.size();
            auto itTexts = objSnapshot.dicTexts.find(objGroup.lID);
            if (itTexts == objSnapshot.dicTexts.end()) {
                if (sGroupPath.size() > lRootBytes)
                    AddToTree(objKind, [&] {
                        objTree.AddGroupEntry(std::string_view(sGroupPath).substr(lRootBytes));
                    });
            } else {
                // A text's path is the group's path, a separator and its name, less lRootBytes: the
                // part before the name is the same for every text of the group and kept once.
                const size_t lPrefixBytes = sGroupPath.size() + msSeparator.size();
                const uint32_t lPrefix = objTree.AddPrefix(lRootBytes < lPrefixBytes
                                                               ? (sGroupPath + msSeparator).substr(lRootBytes)
                                                               : std::string());
                const size_t lNameCut = lRootBytes > lPrefixBytes ? lRootBytes - lPrefixBytes : 0;
                for (const uint32_t lRow : itTexts->second) {
                    if (lRow != kNoRecord)
                        AddToTree(objKind, [&] { objTree.AddText(lRow, lPrefix, lNameCut); });
                    LetWindowsWork();
                }
            }
            LetWindowsWork();
        }
        return true;
    });
}

// A whole tree of db, from its root group of the kind.
void ReadWholeTree(const TextKind& objKind, jet::dao::Database& db, int32_t lParentGroupID,
                   const std::string& sParentPath, TextTree& objTree) {
    TreeSnapshot objSnapshot;
    const bool bRead = support::ErrorTrap(objKind.eReaderTrap, false, [&] {
        ReadSnapshot(objKind, db, lParentGroupID, objSnapshot, objTree);
        return true;
    });
    bool bRootSet = false;
    if (bRead)
        ReadTree(objKind, objSnapshot, lParentGroupID, sParentPath, objTree, *objKind.sRootName, bRootSet);
}

// ---- One read of the text tables for both passes -------------------------------------------------

// A run's two passes read the same tables: the client's, which the merge never changes, and the
// single database's, which the first pass changes only below its own root. The first pass of a run
// holds for the second what the second would read, the client's groups with it, so each table is
// read once per run. The single database's share serves only when the second pass's own groups show
// that nothing of it changed: the groups it visits all held and no text added to any of them since.
// Otherwise, and whenever a held read did not finish, the second pass reads for itself.
struct HeldReads {
    const TextKind* pFor = nullptr;  // the kind whose pass the reads are held for
    std::optional<HeldRead> objClient, objSingle;
    bool bRan[2] = {false, false};  // by kind (user, system): passes run since the databases opened
};
HeldReads gobjHeld;

int KindIndex(const TextKind& objKind) { return objKind.bSystem ? 1 : 0; }

// One side's tree of the pass (the client's or the single database's): from what the other pass
// held where that serves, otherwise read, holding the other kind's share where it is to run later.
// The root group's name the tree is read below goes into sRootName (bRootSet true when there is one).
void ReadPassTree(const TextKind& objKind, jet::dao::Database& db, std::optional<HeldRead>& objHeld,
                  bool bFromHeld, bool bHold, TextTree& objTree, std::string& sRootName, bool& bRootSet) {
    const bool bClient = objTree.KeepsValues();
    TreeSnapshot objSnapshot;
    bool bRead = false;
    if (bFromHeld && bClient && objHeld && objHeld->bFinished) {
        objSnapshot = std::move(objHeld->objSnapshot);
        objTree = std::move(objHeld->objTree);
        bRead = true;
    } else {
        bRead = support::ErrorTrap(objKind.eReaderTrap, false, [&] {
            ReadGroups(db, objSnapshot);
            std::unordered_set<int32_t> setVisited = VisitedGroups(objKind, objSnapshot, 0);
            if (bFromHeld && objHeld && objHeld->bFinished &&
                std::all_of(setVisited.begin(), setVisited.end(),
                            [&](int32_t lID) { return objHeld->setVisited.count(lID) != 0; })) {
                objSnapshot.dicTexts = std::move(objHeld->objSnapshot.dicTexts);
                objTree = std::move(objHeld->objTree);
                return true;
            }
            HeldRead* pHeld = nullptr;
            if (bHold) {
                objHeld.emplace(objTree.KeepsValues());
                objHeld->setVisited = VisitedGroups(OtherKind(objKind), objSnapshot, 0);
                pHeld = &*objHeld;
            }
            ReadTexts(db, setVisited, objSnapshot, objTree, pHeld);
            return true;
        });
    }
    if (bRead) ReadTree(objKind, objSnapshot, 0, "", objTree, sRootName, bRootSet);
    if (bHold && objHeld) {
        // The client's groups serve the other pass as they are; the single database's are read again.
        if (bClient) {
            objHeld->objSnapshot.dicGroups = std::move(objSnapshot.dicGroups);
            objHeld->setVisited.clear();
        }
        if (!bRead) objHeld->bFinished = false;
    }
}

// The tree as a text map, for the readers' own procedures.
void ReadIntoMap(const TextKind& objKind, jet::dao::Database& db, int32_t lParentGroupID,
                 const std::string& sParentPath, TextMap& dicTexts) {
    TextTree objTree(true);
    ReadWholeTree(objKind, db, lParentGroupID, sParentPath, objTree);
    std::string sPath, sKey;
    for (int32_t i = 0; i < objTree.Count(); ++i) {
        const TextRef objRef = objTree.At(i, sPath);
        auto objInfo = std::make_shared<cTextInfo>();
        objInfo->lID = objRef.lID;
        objInfo->lParentID = objRef.lParentID;
        objInfo->sName = objRef.sName;
        objInfo->sParamNames = objRef.sParamNames;
        objInfo->sDescription = objRef.sDescription;
        objInfo->sLanguages = objRef.sLanguages;
        support::ErrorTrap(objKind.eReaderTrap, false, [&] {
            dicTexts.Add(std::string(objTree.Key(i, sKey)), objInfo);
            return true;
        });
    }
}

}  // namespace

void ReadPassTrees(const TextKind& objKind, TextTree& objClient, TextTree& objSingle) {
    HeldReads& objHeld = gobjHeld;
    assert(objClient.KeepsValues() && !objSingle.KeepsValues());
    const bool bFromHeld = objHeld.pFor == &objKind;
    const bool bHold = !bFromHeld && objHeld.pFor == nullptr && !objHeld.bRan[KindIndex(OtherKind(objKind))];
    objHeld.bRan[KindIndex(objKind)] = true;
    if (!bFromHeld) {
        objHeld.objClient.reset();
        objHeld.objSingle.reset();
    }
    objHeld.pFor = bHold ? &OtherKind(objKind) : nullptr;
    // The client's tree and the single database's are read side by side: each reads its own
    // database into its own tree and its own share of the held reads. The root name each finds is
    // kept as the reads one after the other would leave it.
    std::string sClientRoot, sSingleRoot;
    bool bClientRoot = false, bSingleRoot = false;
    support::RunSideBySide(
        [&] {
            ReadPassTree(objKind, mdbClient, objHeld.objClient, bFromHeld, bHold, objClient, sClientRoot,
                         bClientRoot);
        },
        [&] {
            ReadPassTree(objKind, mdbSingle, objHeld.objSingle, bFromHeld, bHold, objSingle, sSingleRoot,
                         bSingleRoot);
        });
    // What the client's read freed is not to stay out of reach of the rest of the run.
    platform::memory::ReturnFreedMemory();
    if (bSingleRoot) {
        *objKind.sRootName = std::move(sSingleRoot);
    } else if (bClientRoot) {
        *objKind.sRootName = std::move(sClientRoot);
    }
    LetWindowsWork();
    if (bFromHeld) {
        objHeld.objClient.reset();
        objHeld.objSingle.reset();
    }
}

void TextAddedTo(int32_t lGroupID) {
    std::optional<HeldRead>& objSingle = gobjHeld.objSingle;
    if (objSingle && objSingle->setVisited.count(lGroupID) != 0) objSingle->bFinished = false;
}

void ForgetHeldTextReads() { gobjHeld = HeldReads(); }

std::shared_ptr<cTextInfo> GetTextInfo(jet::dao::Recordset& rs, const std::string& sTextPath) {
    return support::ErrorTrap(support::Trap::kGetTextInfo, std::shared_ptr<cTextInfo>(), [&] {
        TextValues objValues;
        ReadTextValues(ColumnsOf(rs), objValues);
        auto objInfo = std::make_shared<cTextInfo>();
        objInfo->lID = objValues.lID;
        objInfo->lParentID = objValues.lParentID;
        objInfo->sName = sTextPath;
        objInfo->sDescription = std::move(objValues.sDescription);
        objInfo->sParamNames = std::move(objValues.sParamNames);
        objInfo->sLanguages = std::move(objValues.sLanguages);
        return objInfo;
    });
}

void ReadAllSystemTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                        TextMap& dicTexts) {
    ReadIntoMap(kSystemTexts, db, lParentGroupID, sParentPath, dicTexts);
}
void ReadAllIndexTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                       TextMap& dicTexts) {
    ReadIntoMap(kIndexTexts, db, lParentGroupID, sParentPath, dicTexts);
}

}  // namespace MAccessDatabase
