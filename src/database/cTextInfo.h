// database/cTextInfo.h
// One entry of a text tree as the text merge reads it: a text of TidxTexts with its path below the
// root group of its kind, or a group entry (a group below the root that holds no texts of its own).
// A plain public record of the library, with no operations.
#pragma once

#include <cstdint>
#include <string>

class cTextInfo {
 public:
    // The text's ID in the database it was read from; -1 in a group entry.
    int32_t lID = 0;
    // The ID of the group that holds the text, in that database; 0 in a group entry.
    int32_t lParentID = 0;
    // The path below the root group, elements joined by msSeparator, names' case as stored.
    std::string sName;
    // ParamNames and Description; "" where the column is Null.
    std::string sParamNames;
    std::string sDescription;
    // The language columns in table order: name, separator, value, separator, name, ...;
    // a Null value is empty text; "" when the table has no language column.
    std::string sLanguages;
};
