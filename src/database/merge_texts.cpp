// database/merge_texts.cpp
// The text tree merge, for system texts and for user ("index") texts. The two families differ only
// in a few points (which groups they read, the root group they search, the type of a new group, where
// they yield), so both run one implementation driven by a description of the kind; each named
// procedure keeps its own error trap and title.
// A pass holds both trees as compact text trees (text_tree.h): the client's with everything a new or
// edited text takes from it, the single database's with keys and IDs only. The groups of a path are
// found through a lookup of the single database's groups (group_lookup.h) instead of a search per
// path element, and the fields written are found by name once per pass.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/MAccessDatabase.h"
#include "database/group_lookup.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "database/text_tree.h"
#include "platform/memory/free_memory.h"
#include "support/ErrorTrap.h"
#include "support/run_counts.h"
#include "support/run_log.h"
#include "support/run_progress.h"
#include "support/side_by_side.h"

namespace MAccessDatabase {

namespace {

struct TextKind {
    // The procedures' names, as the traps take them: a trap per text is not to make its title anew.
    std::string sPassTitle;
    std::string sReaderTitle;
    std::string sAddNewTitle;
    std::string sGroupTitle;
    std::string sAddTitle;
    std::string sEditTitle;
    int32_t lRootType;  // the root group in the single database: ParentID 0 and this Type
    // System texts: a new group takes the type of the client group holding the text. User texts:
    // new groups are of type 0, and adding or saving a text does not yield.
    bool bSystem;
    // The name of the root group the reader is below; kept from call to call, one per reader.
    std::string* sRootName;
};

const std::string kGetTextInfo = "GetTextInfo";

const char* TextTable(const TextKind& objKind) {
    return objKind.bSystem ? "TidxTexts (Systemtexte)" : "TidxTexts (Benutzertexte)";
}

// The parts of a path or language list between separators, as views, into vParts; none at all for "".
void SplitViews(std::string_view sText, std::vector<std::string_view>& vParts) {
    vParts.clear();
    if (sText.empty()) return;
    const std::string_view sSeparator(msSeparator);
    for (;;) {
        const size_t lAt = sText.find(sSeparator);
        if (lAt == std::string_view::npos) {
            vParts.push_back(sText);
            return;
        }
        vParts.push_back(sText.substr(0, lAt));
        sText.remove_prefix(lAt + sSeparator.size());
    }
}

// fnPair(column, value) for each pair of a language list, in order (a last name without a value is
// no pair).
template <typename Pair>
void ForEachLanguage(std::string_view sLanguages, Pair fnPair) {
    if (sLanguages.empty()) return;
    const std::string_view sSeparator(msSeparator);
    for (;;) {
        const size_t lName = sLanguages.find(sSeparator);
        if (lName == std::string_view::npos) return;
        const std::string_view sColumn = sLanguages.substr(0, lName);
        sLanguages.remove_prefix(lName + sSeparator.size());
        const size_t lValue = sLanguages.find(sSeparator);
        fnPair(sColumn, sLanguages.substr(0, lValue));
        if (lValue == std::string_view::npos) return;
        sLanguages.remove_prefix(lValue + sSeparator.size());
    }
}

// A text's path or language list as the report shows it, the separator as " | ", into sShown (its
// storage reused from entry to entry).
std::string_view ShownPath(std::string_view sText, std::string& sShown) {
    sShown.clear();
    const std::string_view sSeparator(msSeparator);
    // Empty parts before the first text show no separator.
    for (;;) {
        const size_t lAt = sText.find(sSeparator);
        if (!sShown.empty()) sShown += " | ";
        sShown.append(sText.substr(0, lAt));
        if (lAt == std::string_view::npos) return sShown;
        sText.remove_prefix(lAt + sSeparator.size());
    }
}

// The first row of rs current, when it has one.
void MoveFirstIfAny(jet::dao::Recordset& rs) {
    if (rs.RecordCount() > 0) rs.MoveFirst();
}

// A text as a value to save; the one copy of it is the value's own.
jet::dao::Variant TextValue(std::string_view sText) {
    return jet::dao::Variant(jet::Value::Text(std::string(sText)));
}

std::string sSystemRootName;
std::string sIndexRootName;

const TextKind kSystemTexts{"AddClientSystemTextsToSingle",
                            "ReadAllSystemTexts",
                            "AddNewSystemText",
                            "AddSystemTextGroup",
                            "AddSystemText",
                            "EditSystemText",
                            -100,
                            true,
                            &sSystemRootName};

const TextKind kIndexTexts{"AddClientUserTextsToSingle",
                           "ReadAllIndexTexts",
                           "AddNewIndexText",
                           "AddIndexTextGroup",
                           "AddIndexText",
                           "EditIndexText",
                           0,
                           false,
                           &sIndexRootName};

const TextKind& OtherKind(const TextKind& objKind) { return objKind.bSystem ? kIndexTexts : kSystemTexts; }

// ---- Reading a text row ----------------------------------------------------------------------------

// The columns of a text record set that a text record is read from, found once per set.
struct TextColumns {
    std::vector<jet::dao::Field> vLanguages;  // in table order
    jet::dao::Field fldID, fldParentID, fldDescription, fldParamNames;
};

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

// The values of a text record (cTextInfo without its path), into buffers reused from row to row.
struct TextValues {
    int32_t lID = 0, lParentID = 0;
    std::string sParamNames, sDescription, sLanguages;
};

void AppendValue(const jet::dao::Variant& vValue, std::string& sOut) {
    if (vValue.IsNull()) return;
    // A text is appended as it is held, not copied first.
    if (vValue.Kind() == jet::Value::Kind::kText) {
        sOut += vValue.value().text();
    } else {
        sOut += vValue.AsText();
    }
}

// The current row's record: the language columns in table order (name, separator, value, ...;
// a Null value is empty text), ID, ParentID, Description and ParamNames ("" when Null).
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
                const uint32_t lRow = support::ErrorTrap(kGetTextInfo, kNoRecord,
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
    support::ErrorTrap(objKind.sReaderTitle, false, [&] {
        fnAdd();
        return true;
    });
}

// sRootName is the name of the root group the paths are below: set at the top level (bRootSet then
// true), read below it.
void ReadTree(const TextKind& objKind, const TreeSnapshot& objSnapshot, int32_t lParentGroupID,
              const std::string& sParentPath, TextTree& objTree, std::string& sRootName, bool& bRootSet) {
    support::ErrorTrap(objKind.sReaderTitle, false, [&] {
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
    const bool bRead = support::ErrorTrap(objKind.sReaderTitle, false, [&] {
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
const TextKind& OtherKind(const TextKind& objKind);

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
        bRead = support::ErrorTrap(objKind.sReaderTitle, false, [&] {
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

void ReadPassTrees(const TextKind& objKind, TextTree& objClient, TextTree& objSingle) {
    HeldReads& objHeld = gobjHeld;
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

// A text saved to the single database below lGroupID: a held read of that group no longer is what a
// read would give.
void TextAddedTo(int32_t lGroupID) {
    std::optional<HeldRead>& objSingle = gobjHeld.objSingle;
    if (objSingle && objSingle->setVisited.count(lGroupID) != 0) objSingle->bFinished = false;
}

// ---- Writing ---------------------------------------------------------------------------------------

// The fields of one record set that the merge writes, each found by name on first use (an unknown
// name is the error Fields raises).
class FieldsByName {
 public:
    explicit FieldsByName(jet::dao::Recordset rs) : rs_(std::move(rs)) {}
    jet::dao::Field& operator()(std::string_view sName) {
        for (auto& [sKnown, fld] : vKnown_)
            if (sKnown == sName) return fld;
        jet::dao::Field fld = rs_.Fields(std::string(sName));
        return vKnown_.emplace_back(std::string(sName), std::move(fld)).second;
    }

 private:
    jet::dao::Recordset rs_;
    std::vector<std::pair<std::string, jet::dao::Field>> vKnown_;
};

// What one pass keeps between its entries: the group lookup (read at the first text added) and the
// fields of the single TidxTexts set, with the columns its records are read from.
struct PassState {
    explicit PassState(const TextKind& objKind) : objGroups(objKind.lRootType) {}
    GroupLookup objGroups;
    bool bGroupsRead = false;
    std::optional<FieldsByName> objTextFields;
    std::optional<TextColumns> objTextColumns;
    TextValues objBefore;
    std::vector<std::string_view> vPath;               // of the text being added
    std::string sShownKey, sShownBefore, sShownAfter;  // what the report is given, reused
    // The last walk down a path: from which root, and per level the group name and the group reached
    // (none before the first walk).
    int32_t lWalkRootID = 0;
    std::vector<std::string> vWalkNames;
    std::vector<int32_t> vWalkIDs;
};

TextRef RefOf(const cTextInfo& objInfo) {
    return TextRef{objInfo.lID,         objInfo.lParentID,    objInfo.sName,
                   objInfo.sParamNames, objInfo.sDescription, objInfo.sLanguages};
}

int32_t AddGroup(const TextKind& objKind, jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                 std::string_view sGroupName, int32_t lClientParentID, GroupLookup* pLookup) {
    return support::ErrorTrap(objKind.sGroupTitle, int32_t{0}, [&] {
        jet::dao::Variant vType(jet::Value::Integer(0));
        if (objKind.bSystem) {
            // The client group that holds the text gives its type to every group of the path.
            jet::dao::Recordset& rsClientGroups = RegisteredSet(mdicClientTables, TidxGroups);
            rsClientGroups.MoveFirst();
            rsClientGroups.FindFirst("ID = " + std::to_string(lClientParentID));
            vType = rsClientGroups.Fields("Type").Value();
        }
        rsGroups.AddNew();
        rsGroups.Fields("ParentID") = jet::dao::Variant(lParentGroupID);
        rsGroups.Fields("Name") = TextValue(sGroupName);
        rsGroups.Fields("Type") = vType;
        rsGroups.Fields("Delete") = jet::dao::Variant(jet::Value::Integer(1));
        rsGroups.Fields("Rename") = jet::dao::Variant(jet::Value::Integer(1));
        rsGroups.Fields("Parameter") = jet::dao::Variant(jet::Value::Integer(0));
        const int32_t lID = rsGroups.Fields("ID").Value().AsLong();
        rsGroups.Update();
        if (pLookup != nullptr) pLookup->Added(lID, lParentGroupID, sGroupName, vType);
        support::CountEntry(TidxGroups, support::Change::kAdded, sGroupName);
        return lID;
    });
}

int32_t AddText(const TextKind& objKind, const TextRef& objInfo, jet::dao::Recordset& rsTexts,
                FieldsByName& fldTexts, int32_t lParentGroupID, std::string_view sTextName) {
    return support::ErrorTrap(objKind.sAddTitle, int32_t{0}, [&] {
        rsTexts.AddNew();
        fldTexts("ParentID") = jet::dao::Variant(lParentGroupID);
        fldTexts("Name") = TextValue(sTextName);
        fldTexts("ParamNames") = TextValue(objInfo.sParamNames);
        fldTexts("Description") = TextValue(objInfo.sDescription);
        // The client's language columns exist here: the language merge added the missing ones.
        ForEachLanguage(objInfo.sLanguages, [&](std::string_view sColumn, std::string_view sValue) {
            fldTexts(sColumn) = TextValue(sValue);
            if (objKind.bSystem) LetWindowsWork();
        });
        const int32_t lID = fldTexts("ID").Value().AsLong();
        TextAddedTo(lParentGroupID);
        rsTexts.Update();
        return lID;
    });
}

bool AddNew(const TextKind& objKind, const TextRef& objInfo, PassState& objState) {
    // Outside this procedure's own trap. An empty single TidxGroups or TidxTexts (a project without
    // texts yet) has no first row and nothing to match: the client's texts are added to it all.
    jet::dao::Recordset& rsGroups = RegisteredSet(mdicSingleTables, TidxGroups);
    jet::dao::Recordset& rsTexts = RegisteredSet(mdicSingleTables, TidxTexts);
    MoveFirstIfAny(rsGroups);
    MoveFirstIfAny(rsTexts);
    return support::ErrorTrap(objKind.sAddNewTitle, false, [&] {
        // Groups without texts are not created.
        if (objInfo.lID == -1) return true;
        if (!objState.bGroupsRead) {
            objState.objGroups.Read(rsGroups);
            objState.bGroupsRead = true;
        }
        if (!objState.objTextFields) objState.objTextFields.emplace(rsTexts);
        const int32_t lRootID = objState.objGroups.RootID();
        int32_t lGroupID = lRootID;

        std::vector<std::string_view>& vPath = objState.vPath;
        SplitViews(objInfo.sName, vPath);
        // A text without a name directly in the client's root group has an empty path: no name to
        // create it under and none to find it by later. It is left out and the report says which.
        if (vPath.empty()) {
            support::NoteWarning(
                objKind.sAddNewTitle,
                "Text ohne Namen nicht übernommen (Client-ID " + std::to_string(objInfo.lID) + ")",
                TextTable(objKind));
            return true;
        }
        // The texts of one group come one after the other and the groups in the order of their paths,
        // so a walk mostly repeats the one before for its first levels, if not for all: the groups it
        // found or made are in the lookup for good (the first group of a name stays the one found),
        // so the same names from the same root reach the same groups.
        const size_t lLevels = vPath.size() - 1;
        if (objState.lWalkRootID != lRootID) {
            objState.vWalkNames.clear();
            objState.vWalkIDs.clear();
            objState.lWalkRootID = lRootID;
        }
        size_t lKnown = 0;
        while (lKnown < lLevels && lKnown < objState.vWalkNames.size() &&
               objState.vWalkNames[lKnown] == vPath[lKnown])
            ++lKnown;
        objState.vWalkNames.resize(lKnown);
        objState.vWalkIDs.resize(lKnown);
        if (lKnown > 0) lGroupID = objState.vWalkIDs[lKnown - 1];
        for (size_t i = 0; i < lLevels; ++i) {
            if (i >= lKnown) {
                if (!objState.objGroups.Find(lGroupID, vPath[i], lGroupID)) {
                    lGroupID = AddGroup(objKind, rsGroups, lGroupID, vPath[i], objInfo.lParentID,
                                        &objState.objGroups);
                    // The group could not be created and has been reported; going on would search and
                    // create the rest of the path at the top level and put the text in the wrong place.
                    if (lGroupID == 0) return false;
                }
                objState.vWalkNames.emplace_back(vPath[i]);
                objState.vWalkIDs.push_back(lGroupID);
            }
            LetWindowsWork();
        }
        if (AddText(objKind, objInfo, rsTexts, *objState.objTextFields, lGroupID, vPath.back()) != 0)
            support::CountEntry(TextTable(objKind), support::Change::kAdded,
                                ShownPath(objInfo.sName, objState.sShownKey));
        return true;
    });
}

bool Edit(const TextKind& objKind, const TextRef& objClient, int32_t lSingleID, PassState& objState) {
    return support::ErrorTrap(objKind.sEditTitle, false, [&] {
        jet::dao::Recordset& rsTexts = RegisteredSet(mdicSingleTables, TidxTexts);
        // Without texts the single database can match only group entries, which are not edited.
        MoveFirstIfAny(rsTexts);
        if (objClient.lID == -1) return true;
        // A group entry of the single database has no row to edit.
        rsTexts.FindFirst("ID = " + std::to_string(lSingleID));
        if (rsTexts.NoMatch()) return true;
        if (!objState.objTextFields) objState.objTextFields.emplace(rsTexts);
        FieldsByName& fldTexts = *objState.objTextFields;
        // With client data kept the report shows what the row said before; the single tree holds
        // keys and IDs only, so the row's record is read here, where it is edited.
        TextValues& objBefore = objState.objBefore;
        if (mbKeepClientData) {
            if (!objState.objTextColumns) objState.objTextColumns = ColumnsOf(rsTexts);
            ReadTextValues(*objState.objTextColumns, objBefore);
        }
        rsTexts.Edit();
        if (mbKeepClientData) {
            fldTexts("ParamNames") = TextValue(objClient.sParamNames);
            fldTexts("Description") = TextValue(objClient.sDescription);
            ForEachLanguage(objClient.sLanguages, [&](std::string_view sColumn, std::string_view sValue) {
                fldTexts(sColumn) = TextValue(sValue);
                LetWindowsWork();
            });
        } else {
            // Server data kept: only the languages the single database did not have take the
            // client's values, each from the first of the client's columns of its name.
            for (const auto& [sColumn, sItem] : mdicNewLanguages) {
                bool bTaken = false;
                // sColumn captured by name: clang before 16 cannot capture a structured binding.
                ForEachLanguage(objClient.sLanguages, [&, &sColumn = sColumn](std::string_view sClientColumn,
                                                                              std::string_view sValue) {
                    if (bTaken || !SameText(sClientColumn, sColumn)) return;
                    fldTexts(sColumn) = TextValue(sValue);
                    bTaken = true;
                });
                LetWindowsWork();
            }
        }
        if (objKind.bSystem) LetWindowsWork();
        rsTexts.Update();
        // Only the client's data overwrite what the single text said; with server data kept the
        // text gains at most the languages it did not have.
        const bool bChanged = mbKeepClientData && (objClient.sLanguages != objBefore.sLanguages ||
                                                   objClient.sParamNames != objBefore.sParamNames ||
                                                   objClient.sDescription != objBefore.sDescription);
        // A kept entry is only counted, so it needs no path to show.
        if (bChanged) {
            support::CountEntry(TextTable(objKind), support::Change::kOverwritten,
                                ShownPath(objClient.sName, objState.sShownKey),
                                ShownPath(objBefore.sLanguages, objState.sShownBefore),
                                ShownPath(objClient.sLanguages, objState.sShownAfter));
        } else {
            support::CountEntry(TextTable(objKind), support::Change::kKept, {});
        }
        return true;
    });
}

// For each entry of objClient, the entry of objSingle with its key (-1 when there is none). Neither
// tree changes while the pass writes, so the entries are matched before it, the two halves at once:
// a match costs a few reads from far apart in memory, most of it waiting.
std::vector<int32_t> MatchEntries(const TextTree& objClient, const TextTree& objSingle) {
    const int32_t lCount = objClient.Count();
    std::vector<int32_t> vMatches(static_cast<size_t>(lCount), -1);
    auto fnMatch = [&](int32_t lFrom, int32_t lTo) {
        TextTree::Scratch objScratch;
        for (int32_t i = lFrom; i < lTo; ++i)
            vMatches[static_cast<size_t>(i)] = objSingle.FindKeyOf(objClient, i, objScratch);
    };
    // A small tree is matched in less time than a thread takes to start.
    constexpr int32_t kMatchedAtOnce = 20000;
    if (lCount < kMatchedAtOnce) {
        fnMatch(0, lCount);
    } else {
        const int32_t lHalf = lCount / 2;
        support::RunSideBySide([&] { fnMatch(0, lHalf); }, [&] { fnMatch(lHalf, lCount); });
    }
    return vMatches;
}

bool MergePass(const TextKind& objKind) {
    return support::ErrorTrap(objKind.sPassTitle, false, [&] {
        TextTree objClient(true);
        TextTree objSingle(false);
        ReadPassTrees(objKind, objClient, objSingle);
        const std::vector<int32_t> vMatches = MatchEntries(objClient, objSingle);
        PassState objState(objKind);
        const int32_t lCount = objClient.Count();
        std::string sPath;
        for (int32_t i = 0; i < lCount; ++i) {
            support::RowsDone(i + 1, lCount);
            const TextRef objEntry = objClient.At(i, sPath);
            const int32_t lSingle = vMatches[static_cast<size_t>(i)];
            if (lSingle >= 0) {
                Edit(objKind, objEntry, objSingle.IdAt(lSingle), objState);
            } else {
                AddNew(objKind, objEntry, objState);
            }
            LetWindowsWork();
        }
        return true;
    });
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
        support::ErrorTrap(objKind.sReaderTitle, false, [&] {
            dicTexts.Add(std::string(objTree.Key(i, sKey)), objInfo);
            return true;
        });
    }
}

int32_t AddTextTo(const TextKind& objKind, const std::shared_ptr<cTextInfo>& objInfo,
                  jet::dao::Recordset& rsTexts, int32_t lParentGroupID, const std::string& sTextName) {
    FieldsByName fldTexts(rsTexts);
    return AddText(objKind, RefOf(*objInfo), rsTexts, fldTexts, lParentGroupID, sTextName);
}

bool AddNewOne(const TextKind& objKind, const std::shared_ptr<cTextInfo>& objInfo) {
    PassState objState(objKind);
    return AddNew(objKind, RefOf(*objInfo), objState);
}

bool EditOne(const TextKind& objKind, const std::shared_ptr<cTextInfo>& objClient,
             const std::shared_ptr<cTextInfo>& objSingle) {
    PassState objState(objKind);
    return Edit(objKind, RefOf(*objClient), objSingle->lID, objState);
}

}  // namespace

void ForgetHeldTextReads() { gobjHeld = HeldReads(); }

std::shared_ptr<cTextInfo> GetTextInfo(jet::dao::Recordset& rs, const std::string& sTextPath) {
    return support::ErrorTrap("GetTextInfo", std::shared_ptr<cTextInfo>(), [&] {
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

bool AddClientSystemTextsToSingle() { return MergePass(kSystemTexts); }
void ReadAllSystemTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                        TextMap& dicTexts) {
    ReadIntoMap(kSystemTexts, db, lParentGroupID, sParentPath, dicTexts);
}
bool AddNewSystemText(const std::shared_ptr<cTextInfo>& objInfo) { return AddNewOne(kSystemTexts, objInfo); }
int32_t AddSystemTextGroup(jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                           const std::string& sGroupName, int32_t lClientParentID) {
    return AddGroup(kSystemTexts, rsGroups, lParentGroupID, sGroupName, lClientParentID, nullptr);
}
int32_t AddSystemText(const std::shared_ptr<cTextInfo>& objInfo, jet::dao::Recordset& rsTexts,
                      int32_t lParentGroupID, const std::string& sTextName) {
    return AddTextTo(kSystemTexts, objInfo, rsTexts, lParentGroupID, sTextName);
}
bool EditSystemText(const std::shared_ptr<cTextInfo>& objClient,
                    const std::shared_ptr<cTextInfo>& objSingle) {
    return EditOne(kSystemTexts, objClient, objSingle);
}

bool AddClientUserTextsToSingle() { return MergePass(kIndexTexts); }
void ReadAllIndexTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                       TextMap& dicTexts) {
    ReadIntoMap(kIndexTexts, db, lParentGroupID, sParentPath, dicTexts);
}
bool AddNewIndexText(const std::shared_ptr<cTextInfo>& objInfo) { return AddNewOne(kIndexTexts, objInfo); }
int32_t AddIndexTextGroup(jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                          const std::string& sGroupName) {
    return AddGroup(kIndexTexts, rsGroups, lParentGroupID, sGroupName, 0, nullptr);
}
int32_t AddIndexText(const std::shared_ptr<cTextInfo>& objInfo, jet::dao::Recordset& rsTexts,
                     int32_t lParentGroupID, const std::string& sTextName) {
    return AddTextTo(kIndexTexts, objInfo, rsTexts, lParentGroupID, sTextName);
}
bool EditIndexText(const std::shared_ptr<cTextInfo>& objClient, const std::shared_ptr<cTextInfo>& objSingle) {
    return EditOne(kIndexTexts, objClient, objSingle);
}

}  // namespace MAccessDatabase
