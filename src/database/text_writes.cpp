// database/text_writes.cpp
// The fields written are found by name once per pass, and the groups of a path through a lookup of
// the single database's groups (group_lookup.h) instead of a search per path element.
#include "database/text_writes.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "support/ErrorTrap.h"
#include "support/run_counts.h"
#include "support/run_log.h"

namespace MAccessDatabase {

namespace {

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

TextRef RefOf(const cTextInfo& objInfo) {
    return TextRef{objInfo.lID,         objInfo.lParentID,    objInfo.sName,
                   objInfo.sParamNames, objInfo.sDescription, objInfo.sLanguages};
}

int32_t AddGroup(const TextKind& objKind, jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                 std::string_view sGroupName, int32_t lClientParentID, GroupLookup* pLookup) {
    return support::ErrorTrap(objKind.eGroupTrap, int32_t{0}, [&] {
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
    return support::ErrorTrap(objKind.eAddTrap, int32_t{0}, [&] {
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

}  // namespace

bool AddNew(const TextKind& objKind, const TextRef& objInfo, PassState& objState) {
    // Outside this procedure's own trap. An empty single TidxGroups or TidxTexts (a project without
    // texts yet) has no first row and nothing to match: the client's texts are added to it all.
    jet::dao::Recordset& rsGroups = RegisteredSet(mdicSingleTables, TidxGroups);
    jet::dao::Recordset& rsTexts = RegisteredSet(mdicSingleTables, TidxTexts);
    MoveFirstIfAny(rsGroups);
    MoveFirstIfAny(rsTexts);
    return support::ErrorTrap(objKind.eAddNewTrap, false, [&] {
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
                support::TitleOf(objKind.eAddNewTrap),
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
    return support::ErrorTrap(objKind.eEditTrap, false, [&] {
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

namespace {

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
