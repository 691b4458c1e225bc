// database/group_lookup.h
// The single database's groups as the text merge searches them: the first group, in the order of
// the TidxGroups record set, below a given parent with a given name (compared as the database's
// criteria compare text), and the first root group of a kind. It answers what FindFirst with
// "ParentID = n AND Name = 'x'" and with the root criteria would, without a search per path element:
// read from the record set once per pass and told of every group the pass adds to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "jet/dao/recordset.h"
#include "jet/dao/variant.h"

namespace MAccessDatabase {

class GroupLookup {
 public:
    // The root of the kind has ParentID 0 and Type lRootType.
    explicit GroupLookup(int32_t lRootType) : lRootType_(lRootType) {}

    // Reads every group of rsGroups, from its first row; leaves the set past its last row.
    void Read(jet::dao::Recordset& rsGroups);
    // The ID of the first root group, 0 when there is none.
    int32_t RootID() const { return lRootID_; }
    // The ID of the first group below lParentID named sName; false when there is none.
    bool Find(int32_t lParentID, std::string_view sName, int32_t& lID);
    // A group saved to the record set after the others.
    void Added(int32_t lID, int32_t lParentID, std::string_view sName, const jet::dao::Variant& vType);

 private:
    const std::string& KeyOf(int32_t lParentID, std::string_view sName);

    int32_t lRootType_;
    int32_t lRootID_ = 0;
    bool bHasRoot_ = false;
    std::unordered_map<std::string, int32_t> dicGroups_;
    std::string sKey_;
};

}  // namespace MAccessDatabase
