// database/text_reads.h
// What the text merge reads: a text row's record, and the two trees of a pass, the client's and the
// single database's, read once per run for both passes where that gives what a read of its own would.
// The readers' own procedures (ReadAllSystemTexts, ReadAllIndexTexts, GetTextInfo,
// ForgetHeldTextReads) are declared in MAccessDatabase.h. Internal to MAccessDatabase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/text_kind.h"
#include "database/text_tree.h"
#include "jet/dao/recordset.h"

namespace MAccessDatabase {

// ---- Reading a text row ----------------------------------------------------------------------------

// The columns of a text record set that a text record is read from, found once per set.
struct TextColumns {
    std::vector<jet::dao::Field> vLanguages;  // in table order
    jet::dao::Field fldID, fldParentID, fldDescription, fldParamNames;
};

// The columns of rs: its language columns in table order, ID, ParentID, Description and ParamNames
// (an unknown name is the error Fields raises).
TextColumns ColumnsOf(const jet::dao::Recordset& rs);

// The values of a text record (cTextInfo without its path), into buffers reused from row to row.
struct TextValues {
    int32_t lID = 0, lParentID = 0;
    std::string sParamNames, sDescription, sLanguages;
};

// The current row's record: the language columns in table order (name, separator, value, ...;
// a Null value is empty text), ID, ParentID, Description and ParamNames ("" when Null).
void ReadTextValues(const TextColumns& objColumns, TextValues& objValues);

// ---- The trees of a pass ---------------------------------------------------------------------------

// The trees of objKind's pass, read side by side: the client's into objClient, with everything a new
// or edited text takes from it, and the single database's into objSingle, keys and IDs only. The name
// of the root group they are below goes to objKind.sRootName. The first pass of a run holds what the
// other kind's pass will read, and that pass takes it where it serves. What cannot be read is
// reported under objKind.eReaderTrap and left out of the tree.
// REQUIRES: objClient keeps values and objSingle does not.
void ReadPassTrees(const TextKind& objKind, TextTree& objClient, TextTree& objSingle);

// A text saved to the single database below lGroupID: a held read of that group no longer is what a
// read would give.
void TextAddedTo(int32_t lGroupID);

}  // namespace MAccessDatabase
