// designer/MGlobalFuntions.h
// The single-file procedures of MGlobalFuntions that the designer copy and the conversion run use:
// writing the group project, editing a source file's description part, clearing a read-only flag.
// Paths are Windows paths resolved through platform::fs; files are Windows-1252 text with CR LF lines.
//
// The module's name keeps its historical spelling (MGlobalFuntions, i.e. "MGlobalFunctions"). Its
// other half, the path and name checks and CreatePath, is support/MGlobalFuntions.h. Bodies here:
// create_group_project.cpp (CreateGroupProject), replace_in_file.cpp (ReplaceInFile),
// schreibschutz_aufheben.cpp (SchreibschutzAufheben, "clear the read-only flag").
#pragma once

#include <cstdint>
#include <string>

#include "jet/dao/variant.h"
#include "support/Dictionary.h"

namespace MGlobalFuntions {

// Writes sPath\sName.vbg: "VBGROUP 5.0", "StartupProject=" item 0 ".vbp", then "Project=" item k
// ".vbp" for k = 1 .. Count-1, the keys read in ascending order whatever order they were added in.
// An old group file is replaced, read-only or not. True after the file was written; Empty after an
// error, reported in the common box (five blanks, "CreateGroupProject").
jet::dao::Variant CreateGroupProject(std::string sPath, std::string sName,
                                     support::Dictionary<int32_t, std::string>& dicProjects);

// Edits sFile's description part (the lines before its first line holding `Attribute VB_Name = "`):
// with sKey "" every occurrence of sFind in a line is replaced by sReplace; with another sKey the
// first line holding both sKey and sFind becomes sKey=sReplace (and with bOnce no further line
// changes). Comparisons are exact. The file is made writable first and keeps its lines and their
// order, each ending in CR LF afterwards. The rewrite goes to a temporary file beside sFile, which
// replaces sFile only when every read and write succeeded, and which is removed on every path.
// False when sFile does not exist (silently), or after an error: error 70 silently, any other in the
// common box (three blanks, "ReplaceInFile"); sFile then keeps its contents.
bool ReplaceInFile(std::string sFile, std::string sKey, bool bOnce, std::string sFind, std::string sReplace);

// Clears sFile's read-only attribute and keeps every other bit (hidden stays hidden). True also when
// sFile does not exist; False after an error, reported in the common box (three blanks,
// "SchreibschutzAufheben").
bool SchreibschutzAufheben(std::string sFile);

}  // namespace MGlobalFuntions
