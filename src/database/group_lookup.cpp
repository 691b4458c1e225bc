#include "database/group_lookup.h"

#include "jet/dao/text_compare.h"

namespace MAccessDatabase {

const std::string& GroupLookup::KeyOf(int32_t lParentID, std::string_view sName) {
    sKey_.assign(reinterpret_cast<const char*>(&lParentID), sizeof lParentID);
    jet::dao::AppendFoldedText(sName, sKey_);
    return sKey_;
}

void GroupLookup::Read(jet::dao::Recordset& rsGroups) {
    if (rsGroups.RecordCount() == 0) return;
    const jet::dao::Field fldID = rsGroups.Fields("ID");
    const jet::dao::Field fldParent = rsGroups.Fields("ParentID");
    const jet::dao::Field fldName = rsGroups.Fields("Name");
    const jet::dao::Field fldType = rsGroups.Fields("Type");
    for (rsGroups.MoveFirst(); !rsGroups.AtEOF(); rsGroups.MoveNext()) {
        const jet::dao::Variant& vParent = fldParent.Value();
        if (vParent.IsNull()) continue;  // below no group: no "ParentID = n" finds it
        const jet::dao::Variant& vID = fldID.Value();
        if (vID.IsNull()) continue;
        const int32_t lID = vID.AsLong();
        const int32_t lParentID = vParent.AsLong();
        const jet::dao::Variant& vName = fldName.Value();
        if (!vName.IsNull()) dicGroups_.try_emplace(KeyOf(lParentID, vName.AsText()), lID);
        if (!bHasRoot_ && lParentID == 0) {
            const jet::dao::Variant& vType = fldType.Value();
            if (!vType.IsNull() && vType.AsLong() == lRootType_) {
                lRootID_ = lID;
                bHasRoot_ = true;
            }
        }
    }
}

bool GroupLookup::Find(int32_t lParentID, std::string_view sName, int32_t& lID) {
    auto it = dicGroups_.find(KeyOf(lParentID, sName));
    if (it == dicGroups_.end()) return false;
    lID = it->second;
    return true;
}

void GroupLookup::Added(int32_t lID, int32_t lParentID, std::string_view sName,
                        const jet::dao::Variant& vType) {
    dicGroups_.try_emplace(KeyOf(lParentID, sName), lID);
    if (!bHasRoot_ && lParentID == 0 && !vType.IsNull() && vType.AsLong() == lRootType_) {
        lRootID_ = lID;
        bHasRoot_ = true;
    }
}

}  // namespace MAccessDatabase
