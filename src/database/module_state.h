// database/module_state.h
// The state the merge stages share within one run, and the names of the project database's tables.
// Internal to MAccessDatabase; everything lives on the user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "jet/dao/database.h"
#include "jet/dao/db_engine.h"
#include "jet/dao/recordset.h"
#include "support/Dictionary.h"

namespace MAccessDatabase {

using RecordsetRegistry = support::Dictionary<std::string, jet::dao::Recordset>;

// The one engine of the process, created on first use; it only opens databases.
inline std::unique_ptr<jet::dao::DBEngine> mdbeEngine;
// The opened single and client project databases.
inline jet::dao::Database mdbSingle;
inline jet::dao::Database mdbClient;
// Table name (exact) to the record set over the whole table, per database; filled by OpenRecorsets.
inline RecordsetRegistry mdicSingleTables;
inline RecordsetRegistry mdicClientTables;
// Names ("L" + locale id) of the language columns the language merge added, each with the item "".
inline support::Dictionary<std::string, std::string> mdicNewLanguages;
// The data-precedence choice: True when the client's data are kept where both hold an item.
inline bool mbKeepClientData = true;
// Joins path elements and language pairs: the single character U+0081 (two bytes in UTF-8).
inline std::string msSeparator;
inline std::string msSinglePath, msSingleName;
inline std::string msClientPath, msClientName;
inline std::string msServerName;

// Back to the state of a freshly started process: databases and record sets released (not closed),
// dictionaries emptied, settings cleared. For tests.
void ResetModuleState();
// Drops what the first text pass of a run read for the second (text_reads.cpp); done whenever a
// project database opens or the databases close, so that nothing read is carried past them.
void ForgetHeldTextReads();

// The tables of a project database the system knows by name.
inline constexpr char TalaGroups[] = "TalaGroups";
inline constexpr char TalaMessageChannels[] = "TalaMessageChannels";
inline constexpr char TalaMessageClasses[] = "TalaMessageClasses";
inline constexpr char TalaMessageOutput[] = "TalaMessageOutput";
inline constexpr char TalaMessages[] = "TalaMessages";
inline constexpr char TcfgBinary[] = "TcfgBinary";
inline constexpr char TcfgLanguages[] = "TcfgLanguages";
inline constexpr char TcfgSystem[] = "TcfgSystem";
inline constexpr char TchrArchives[] = "TchrArchives";
inline constexpr char TchrTrends[] = "TchrTrends";
inline constexpr char TidxConnections[] = "TidxConnections";
inline constexpr char TidxControls[] = "TidxControls";
inline constexpr char TidxFontClasses[] = "TidxFontClasses";
inline constexpr char TidxFonts[] = "TidxFonts";
inline constexpr char TidxForms[] = "TidxForms";
inline constexpr char TidxGroups[] = "TidxGroups";
inline constexpr char TidxTextFlags[] = "TidxTextFlags";
inline constexpr char TidxTexts[] = "TidxTexts";
inline constexpr char TpdbAlign[] = "TpdbAlign";
inline constexpr char TpdbConnections[] = "TpdbConnections";
inline constexpr char TpdbDevices[] = "TpdbDevices";
inline constexpr char TpdbGroups[] = "TpdbGroups";
inline constexpr char TpdbItems[] = "TpdbItems";
inline constexpr char TpdbSimulation[] = "TpdbSimulation";
inline constexpr char TpdbStructDefs[] = "TpdbStructDefs";
inline constexpr char TpdbStructMembers[] = "TpdbStructMembers";
inline constexpr char TpdbUnitClasses[] = "TpdbUnitClasses";
inline constexpr char TpdbUnits[] = "TpdbUnits";
inline constexpr char TprrMainObject[] = "TprrMainObject";
inline constexpr char TrcpRecipe[] = "TrcpRecipe";
inline constexpr char TrcpRecipeMember[] = "TrcpRecipeMember";
inline constexpr char TusrRightsClasses[] = "TusrRightsClasses";
inline constexpr char TusrUserClasses[] = "TusrUserClasses";
inline constexpr char TusrUsers[] = "TusrUsers";
inline constexpr char TvbfAlias[] = "TvbfAlias";
inline constexpr char TvbfFormulas[] = "TvbfFormulas";
inline constexpr char TvbfParams[] = "TvbfParams";

}  // namespace MAccessDatabase
