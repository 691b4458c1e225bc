// database/merge_helpers.h
// Small pieces the merge stages share: criteria literals, splitting at the separator, case-blind
// names, the registry lookup and the turn given to the window system. Internal to MAccessDatabase.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/module_state.h"
#include "jet/dao/recordset.h"
#include "jet/dao/variant.h"
#include "support/ErrorTrap.h"

namespace MAccessDatabase {

// The trap of the procedures that report with three blanks between number and description.
inline const support::TrapOptions kThreeBlanks{3, false};

// A text value as a criteria literal: single quotes around it, each single quote inside doubled, so a
// name read from a database is searched for unchanged.
std::string QuotedText(const std::string& sValue);
// The parts of sText between occurrences of sSeparator; no parts at all for "".
std::vector<std::string> SplitText(const std::string& sText, const std::string& sSeparator);
// A value as text, Null as "" (as text concatenation treats Null).
std::string FieldText(const jet::dao::Variant& vValue);
// Lower case, German letters and the rest of Latin-1 included.
std::string LowerText(const std::string& sText);
// The same into sOut (its storage reused): keys of a whole text tree are made with it.
void LowerTextInto(std::string_view sText, std::string& sOut);
// Equal without regard to case, German letters included.
bool SameText(std::string_view sA, std::string_view sB);
// Whether a column name begins with the letter L in either case: a language column.
bool IsLanguageColumn(const std::string& sName);
// Whether a column is the row identity, which is never copied between databases.
bool IsIdColumn(const std::string& sName);
// The record set registered under sTable. A table that OpenRecorsets could not register is error 424
// ("Object required"), reported by the stage that asked for it.
jet::dao::Recordset& RegisteredSet(RecordsetRegistry& dicTables, const std::string& sTable);
// What taking the client's current row into the single set's current row would change, for the
// conversion report: the columns whose values differ, "Column=old" into sBefore and "Column=new"
// into sAfter (both "" when nothing differs). Only the language columns the merge added when
// bOnlyNewLanguages; a client Null counts as 0 when bNullAsZero.
void DescribeChanges(jet::dao::Recordset& rsClient, jet::dao::Recordset& rsSingle, bool bOnlyNewLanguages,
                     bool bNullAsZero, std::string& sBefore, std::string& sAfter);
// Lets the window system process its pending messages once, so the wizard repaints; raises error 18
// when a stop of the run was requested.
void LetWindowsWork();

}  // namespace MAccessDatabase
