// database/merge_texts.cpp
// The text tree merge, for system texts and for user ("index") texts. The two families differ only
// in a few points (which groups they read, the root group they search, the type of a new group, where
// they yield), so both run one implementation driven by a description of the kind; each named
// procedure keeps its own error trap and title.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "support/ErrorTrap.h"
#include "support/run_counts.h"
#include "support/run_progress.h"

namespace MAccessDatabase {

namespace {

struct TextKind {
    const char* sPassTitle;
    const char* sReaderTitle;
    const char* sAddNewTitle;
    const char* sGroupTitle;
    const char* sAddTitle;
    const char* sEditTitle;
    const char* sRootCriteria;  // the root group in the single database
    // System texts: a new group takes the type of the client group holding the text. User texts:
    // new groups are of type 0, and adding or saving a text does not yield.
    bool bSystem;
    // The name of the root group the reader is below; kept from call to call, one per reader.
    std::string* sRootName;
};

const char* TextTable(const TextKind& objKind) {
    return objKind.bSystem ? "TidxTexts (Systemtexte)" : "TidxTexts (Benutzertexte)";
}

// A text's path or language list as the report shows it: the separator as " | ".
std::string ShownPath(const std::string& sText) {
    std::string sShown;
    for (const std::string& sPart : SplitText(sText, msSeparator))
        sShown += (sShown.empty() ? "" : " | ") + sPart;
    return sShown;
}

std::string sSystemRootName;
std::string sIndexRootName;

const TextKind kSystemTexts{"AddClientSystemTextsToSingle",
                            "ReadAllSystemTexts",
                            "AddNewSystemText",
                            "AddSystemTextGroup",
                            "AddSystemText",
                            "EditSystemText",
                            "ParentID =0 AND Type = -100",
                            true,
                            &sSystemRootName};

const TextKind kIndexTexts{"AddClientUserTextsToSingle",
                           "ReadAllIndexTexts",
                           "AddNewIndexText",
                           "AddIndexTextGroup",
                           "AddIndexText",
                           "EditIndexText",
                           "ParentID =0 AND Type = 0",
                           false,
                           &sIndexRootName};

// Adds an entry to the text map. Two entries of one group whose names differ only in case collide;
// the collision is reported and only the colliding entry is left out, so the rest of the level is
// still read and no entry of the single database looks missing.
void AddToMap(const TextKind& objKind, TextMap& dicTexts, const std::string& sPath,
              const std::shared_ptr<cTextInfo>& objInfo) {
    support::ErrorTrap(objKind.sReaderTitle, false, [&] {
        dicTexts.Add(LowerText(sPath), objInfo);
        return true;
    });
}

// The group and text tables of one database, read once per tree: each query of the reader ("the
// groups below G, by name", "the texts of G, by name") is answered from here. Both lists keep the
// order of one query by name over the whole table, so every group's part of them is in the order
// its own query would give, and the tree costs two reads instead of two queries per group.
struct GroupRow {
    int32_t lID = 0;
    std::string sName;
    jet::dao::Variant vType;
};
struct TextRow {
    std::string sName;
    std::shared_ptr<cTextInfo> objInfo;  // no record when GetTextInfo reported an error
};
struct TreeSnapshot {
    std::unordered_map<int32_t, std::vector<GroupRow>> dicGroups;  // by ParentID
    std::unordered_map<int32_t, std::vector<TextRow>> dicTexts;    // by ParentID
};

void ReadSnapshot(jet::dao::Database& db, TreeSnapshot& objSnapshot) {
    jet::dao::Recordset rsGroups = db.OpenRecordset(
        "SELECT TidxGroups.ID, TidxGroups.Name, TidxGroups.ParentID, TidxGroups.Type FROM TidxGroups "
        "Order By TidxGroups.Name");
    for (; !rsGroups.AtEOF(); rsGroups.MoveNext()) {
        // A row whose ParentID is Null is below no group: no "ParentID=n" finds it.
        const jet::dao::Variant& vParent = rsGroups.Fields("ParentID").Value();
        if (vParent.IsNull()) continue;
        objSnapshot.dicGroups[vParent.AsLong()].push_back(GroupRow{rsGroups.Fields("ID").Value().AsLong(),
                                                                   FieldText(rsGroups.Fields("Name").Value()),
                                                                   rsGroups.Fields("Type").Value()});
    }
    rsGroups.Close();
    jet::dao::Recordset rsTexts = db.OpenRecordset("SELECT * FROM TidxTexts Order By TidxTexts.Name");
    for (; !rsTexts.AtEOF(); rsTexts.MoveNext()) {
        const jet::dao::Variant& vParent = rsTexts.Fields("ParentID").Value();
        if (vParent.IsNull()) continue;
        objSnapshot.dicTexts[vParent.AsLong()].push_back(
            TextRow{FieldText(rsTexts.Fields("Name").Value()), GetTextInfo(rsTexts, "")});
    }
    rsTexts.Close();
}

// Whether a group takes part: the root of the kind at the top level; below it any group of the
// system texts, and only groups of type 0 of the user texts.
bool GroupCounts(const TextKind& objKind, const GroupRow& objGroup, bool bTopLevel) {
    if (!bTopLevel && objKind.bSystem) return true;
    const int32_t lWanted = bTopLevel && objKind.bSystem ? -100 : 0;
    return !objGroup.vType.IsNull() && objGroup.vType.AsLong() == lWanted;
}

void ReadTree(const TextKind& objKind, TreeSnapshot& objSnapshot, int32_t lParentGroupID,
              const std::string& sParentPath, TextMap& dicTexts) {
    support::ErrorTrap(objKind.sReaderTitle, false, [&] {
        std::string& sRootName = *objKind.sRootName;
        auto itGroups = objSnapshot.dicGroups.find(lParentGroupID);
        if (itGroups == objSnapshot.dicGroups.end()) return true;
        for (const GroupRow& objGroup : itGroups->second) {
            if (!GroupCounts(objKind, objGroup, lParentGroupID == 0)) continue;
            if (lParentGroupID == 0) sRootName = objGroup.sName;
            const std::string sGroupPath = sParentPath + msSeparator + objGroup.sName;
            // A group cannot hold itself; a damaged tree that says so would be read without end.
            if (objGroup.lID != lParentGroupID)
                ReadTree(objKind, objSnapshot, objGroup.lID, sGroupPath, dicTexts);

            // Paths start with the separator, the root's name and a separator: all dropped, so that
            // both databases' paths are relative to their own root group. Byte lengths throughout.
            const size_t lRootBytes = sRootName.size() + 2 * msSeparator.size();
            auto itTexts = objSnapshot.dicTexts.find(objGroup.lID);
            if (itTexts == objSnapshot.dicTexts.end()) {
                if (sGroupPath.size() > lRootBytes) {
                    auto objEntry = std::make_shared<cTextInfo>();
                    objEntry->lID = -1;
                    objEntry->sName = sGroupPath.substr(lRootBytes);
                    AddToMap(objKind, dicTexts, objEntry->sName, objEntry);
                }
            } else {
                for (TextRow& objText : itTexts->second) {
                    const std::string sFullPath = sGroupPath + msSeparator + objText.sName;
                    const std::string sPath =
                        sFullPath.size() > lRootBytes ? sFullPath.substr(lRootBytes) : "";
                    if (objText.objInfo) {
                        objText.objInfo->sName = sPath;
                        AddToMap(objKind, dicTexts, sPath, objText.objInfo);
                    }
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
                   const std::string& sParentPath, TextMap& dicTexts) {
    TreeSnapshot objSnapshot;
    const bool bRead = support::ErrorTrap(objKind.sReaderTitle, false, [&] {
        ReadSnapshot(db, objSnapshot);
        return true;
    });
    if (bRead) ReadTree(objKind, objSnapshot, lParentGroupID, sParentPath, dicTexts);
}

int32_t AddGroup(const TextKind& objKind, jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                 const std::string& sGroupName, int32_t lClientParentID) {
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
        rsGroups.Fields("Name") = jet::dao::Variant(sGroupName);
        rsGroups.Fields("Type") = vType;
        rsGroups.Fields("Delete") = jet::dao::Variant(jet::Value::Integer(1));
        rsGroups.Fields("Rename") = jet::dao::Variant(jet::Value::Integer(1));
        rsGroups.Fields("Parameter") = jet::dao::Variant(jet::Value::Integer(0));
        const int32_t lID = rsGroups.Fields("ID").Value().AsLong();
        rsGroups.Update();
        support::CountEntry(TidxGroups, support::Change::kAdded, sGroupName);
        return lID;
    });
}

int32_t AddText(const TextKind& objKind, const std::shared_ptr<cTextInfo>& objInfo,
                jet::dao::Recordset& rsTexts, int32_t lParentGroupID, const std::string& sTextName) {
    return support::ErrorTrap(objKind.sAddTitle, int32_t{0}, [&] {
        const std::vector<std::string> vLanguages = SplitText(objInfo->sLanguages, msSeparator);
        rsTexts.AddNew();
        rsTexts.Fields("ParentID") = jet::dao::Variant(lParentGroupID);
        rsTexts.Fields("Name") = jet::dao::Variant(sTextName);
        rsTexts.Fields("ParamNames") = jet::dao::Variant(objInfo->sParamNames);
        rsTexts.Fields("Description") = jet::dao::Variant(objInfo->sDescription);
        // The client's language columns exist here: the language merge added the missing ones.
        for (size_t i = 0; i + 1 < vLanguages.size(); i += 2) {
            rsTexts.Fields(vLanguages[i]) = jet::dao::Variant(vLanguages[i + 1]);
            if (objKind.bSystem) LetWindowsWork();
        }
        const int32_t lID = rsTexts.Fields("ID").Value().AsLong();
        rsTexts.Update();
        return lID;
    });
}

bool AddNew(const TextKind& objKind, const std::shared_ptr<cTextInfo>& objInfo) {
    // Outside this procedure's own trap: with an empty single TidxGroups or TidxTexts the move fails
    // and ends the whole pass.
    jet::dao::Recordset& rsGroups = RegisteredSet(mdicSingleTables, TidxGroups);
    jet::dao::Recordset& rsTexts = RegisteredSet(mdicSingleTables, TidxTexts);
    rsGroups.MoveFirst();
    rsTexts.MoveFirst();
    return support::ErrorTrap(objKind.sAddNewTitle, false, [&] {
        // Groups without texts are not created.
        if (objInfo->lID == -1) return true;
        int32_t lGroupID = 0;
        rsGroups.FindFirst(objKind.sRootCriteria);
        if (!rsGroups.NoMatch()) lGroupID = rsGroups.Fields("ID").Value().AsLong();

        std::vector<std::string> vPath = SplitText(objInfo->sName, msSeparator);
        if (vPath.empty()) vPath.emplace_back();
        for (size_t i = 0; i + 1 < vPath.size(); ++i) {
            rsGroups.FindFirst("ParentID = " + std::to_string(lGroupID) +
                               " AND Name = " + QuotedText(vPath[i]));
            if (!rsGroups.NoMatch()) {
                lGroupID = rsGroups.Fields("ID").Value().AsLong();
            } else {
                lGroupID = AddGroup(objKind, rsGroups, lGroupID, vPath[i], objInfo->lParentID);
                // The group could not be created and has been reported; going on would search and
                // create the rest of the path at the top level and put the text in the wrong place.
                if (lGroupID == 0) return false;
            }
            LetWindowsWork();
        }
        if (AddText(objKind, objInfo, rsTexts, lGroupID, vPath.back()) != 0)
            support::CountEntry(TextTable(objKind), support::Change::kAdded, ShownPath(objInfo->sName));
        return true;
    });
}

bool Edit(const TextKind& objKind, const std::shared_ptr<cTextInfo>& objClient,
          const std::shared_ptr<cTextInfo>& objSingle) {
    return support::ErrorTrap(objKind.sEditTitle, false, [&] {
        jet::dao::Recordset& rsTexts = RegisteredSet(mdicSingleTables, TidxTexts);
        rsTexts.MoveFirst();
        if (objClient->lID == -1) return true;
        // A group entry of the single database has no row to edit.
        rsTexts.FindFirst("ID = " + std::to_string(objSingle->lID));
        if (rsTexts.NoMatch()) return true;
        const std::vector<std::string> vLanguages = SplitText(objClient->sLanguages, msSeparator);
        rsTexts.Edit();
        if (mbKeepClientData) {
            rsTexts.Fields("ParamNames") = jet::dao::Variant(objClient->sParamNames);
            rsTexts.Fields("Description") = jet::dao::Variant(objClient->sDescription);
            for (size_t i = 0; i + 1 < vLanguages.size(); i += 2) {
                rsTexts.Fields(vLanguages[i]) = jet::dao::Variant(vLanguages[i + 1]);
                LetWindowsWork();
            }
        } else {
            // Server data kept: only the languages the single database did not have take the
            // client's values.
            for (const std::string& sColumn : mdicNewLanguages.Keys()) {
                for (size_t i = 0; i + 1 < vLanguages.size(); i += 2) {
                    if (SameText(vLanguages[i], sColumn)) {
                        rsTexts.Fields(sColumn) = jet::dao::Variant(vLanguages[i + 1]);
                        break;
                    }
                }
                LetWindowsWork();
            }
        }
        if (objKind.bSystem) LetWindowsWork();
        rsTexts.Update();
        // Only the client's data overwrite what the single text said; with server data kept the
        // text gains at most the languages it did not have.
        const bool bChanged = mbKeepClientData && (objClient->sLanguages != objSingle->sLanguages ||
                                                   objClient->sParamNames != objSingle->sParamNames ||
                                                   objClient->sDescription != objSingle->sDescription);
        support::CountEntry(TextTable(objKind),
                            bChanged ? support::Change::kOverwritten : support::Change::kKept,
                            ShownPath(objClient->sName), bChanged ? ShownPath(objSingle->sLanguages) : "",
                            bChanged ? ShownPath(objClient->sLanguages) : "");
        return true;
    });
}

bool MergePass(const TextKind& objKind) {
    return support::ErrorTrap(objKind.sPassTitle, false, [&] {
        TextMap dicClient;
        TextMap dicSingle;
        ReadWholeTree(objKind, mdbClient, 0, "", dicClient);
        ReadWholeTree(objKind, mdbSingle, 0, "", dicSingle);
        int64_t lDone = 0;
        for (const std::string& sKey : dicClient.Keys()) {
            support::RowsDone(++lDone, dicClient.Count());
            if (dicSingle.Exists(sKey)) {
                Edit(objKind, dicClient.at(sKey), dicSingle.at(sKey));
            } else {
                AddNew(objKind, dicClient.at(sKey));
            }
            LetWindowsWork();
        }
        return true;
    });
}

}  // namespace

std::shared_ptr<cTextInfo> GetTextInfo(jet::dao::Recordset& rs, const std::string& sTextPath) {
    return support::ErrorTrap("GetTextInfo", std::shared_ptr<cTextInfo>(), [&] {
        auto objInfo = std::make_shared<cTextInfo>();
        jet::dao::Fields colFields = rs.GetFields();
        const int32_t lCount = colFields.Count();
        for (int32_t i = 0; i < lCount; ++i) {
            jet::dao::Field fld = colFields[i];
            const std::string& sColumn = fld.Name();
            if (!IsLanguageColumn(sColumn)) continue;
            if (!objInfo->sLanguages.empty()) objInfo->sLanguages += msSeparator;
            objInfo->sLanguages += sColumn;
            objInfo->sLanguages += msSeparator;
            objInfo->sLanguages += FieldText(fld.Value());
        }
        objInfo->lID = rs.Fields("ID").Value().AsLong();
        objInfo->lParentID = rs.Fields("ParentID").Value().AsLong();
        objInfo->sName = sTextPath;
        const jet::dao::Variant& vDescription = rs.Fields("Description").Value();
        if (!vDescription.IsNull()) objInfo->sDescription = vDescription.AsText();
        const jet::dao::Variant& vParamNames = rs.Fields("ParamNames").Value();
        if (!vParamNames.IsNull()) objInfo->sParamNames = vParamNames.AsText();
        return objInfo;
    });
}

bool AddClientSystemTextsToSingle() { return MergePass(kSystemTexts); }
void ReadAllSystemTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                        TextMap& dicTexts) {
    ReadWholeTree(kSystemTexts, db, lParentGroupID, sParentPath, dicTexts);
}
bool AddNewSystemText(const std::shared_ptr<cTextInfo>& objInfo) { return AddNew(kSystemTexts, objInfo); }
int32_t AddSystemTextGroup(jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                           const std::string& sGroupName, int32_t lClientParentID) {
    return AddGroup(kSystemTexts, rsGroups, lParentGroupID, sGroupName, lClientParentID);
}
int32_t AddSystemText(const std::shared_ptr<cTextInfo>& objInfo, jet::dao::Recordset& rsTexts,
                      int32_t lParentGroupID, const std::string& sTextName) {
    return AddText(kSystemTexts, objInfo, rsTexts, lParentGroupID, sTextName);
}
bool EditSystemText(const std::shared_ptr<cTextInfo>& objClient,
                    const std::shared_ptr<cTextInfo>& objSingle) {
    return Edit(kSystemTexts, objClient, objSingle);
}

bool AddClientUserTextsToSingle() { return MergePass(kIndexTexts); }
void ReadAllIndexTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                       TextMap& dicTexts) {
    ReadWholeTree(kIndexTexts, db, lParentGroupID, sParentPath, dicTexts);
}
bool AddNewIndexText(const std::shared_ptr<cTextInfo>& objInfo) { return AddNew(kIndexTexts, objInfo); }
int32_t AddIndexTextGroup(jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                          const std::string& sGroupName) {
    return AddGroup(kIndexTexts, rsGroups, lParentGroupID, sGroupName, 0);
}
int32_t AddIndexText(const std::shared_ptr<cTextInfo>& objInfo, jet::dao::Recordset& rsTexts,
                     int32_t lParentGroupID, const std::string& sTextName) {
    return AddText(kIndexTexts, objInfo, rsTexts, lParentGroupID, sTextName);
}
bool EditIndexText(const std::shared_ptr<cTextInfo>& objClient, const std::shared_ptr<cTextInfo>& objSingle) {
    return Edit(kIndexTexts, objClient, objSingle);
}

}  // namespace MAccessDatabase
