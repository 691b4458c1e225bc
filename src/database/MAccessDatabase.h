// database/MAccessDatabase.h
// The project database merge. CopyClientDatabaseData is the one entry: with the single project
// database already a file copy of the server's, it opens the single and the client database and merges
// the client's languages, texts, fonts, font classes and text flags into the single database stage by
// stage, rewrites the copied system values and formula settings for the single project, and closes
// everything. Nothing is ever deleted, and the client database is only read.
//
// Every procedure with a trap of its own reports an unexpected error in the common error box, titled
// with its own name, and returns its default result (False, 0, no record); its caller goes on. Every
// row is saved when it is written; there is no transaction.
//
// Bodies: merge_driver.cpp (CopyClientDatabaseData), open_databases.cpp (OpenRecorsets, that is
// "OpenRecordsets" as the module has always spelled it; CloseDatabases), merge_languages.cpp,
// merge_texts.cpp with text_reads.cpp and text_writes.cpp (both text trees), merge_fonts.cpp (fonts,
// font classes, text flags), system_values.cpp (ChangeSystemValues, EditiereSystemInfo,
// ChangeFormulaValues), merge_helpers.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/cTextInfo.h"
#include "jet/dao/database.h"
#include "jet/dao/recordset.h"
#include "support/Dictionary.h"

namespace platform::ui {
class Form;
}  // namespace platform::ui

namespace MAccessDatabase {

// A text tree read into memory: the lower-cased path below the root group to its entry, in the order
// the tree was visited. A second entry with an existing key is refused.
using TextMap = support::Dictionary<std::string, std::shared_ptr<cTextInfo>>;

// ---- The driver (merge_driver.cpp) ----------------------------------------------------------------
// Records the run's settings, opens both databases and runs the stages in their fixed order, each
// announced in the wizard's status line with one progress step. False only when the driver's own
// statements failed (in practice opening a database); a failing stage reports itself and the run goes
// on. sServerPath is accepted and not used.
bool CopyClientDatabaseData(platform::ui::Form& frm, std::string sSinglePath, std::string sSingleName,
                            std::string sClientPath, std::string sClientName, std::string sServerPath,
                            std::string sServerName, bool bKeepClientData);

// ---- The check before a run (check_database.cpp) --------------------------------------------------
// Opens sPath + "\" + sName + ".ovs" and reads every table the merge works on to its end, writing
// nothing. "" when it reads through; otherwise the table (when one was reached), the error number and
// its description. Reports nothing itself. Two checks may run at once on two threads.
std::string CheckProjectDatabase(const std::string& sPath, const std::string& sName);

// ---- Databases and record sets (open_databases.cpp) -----------------------------------------------
// The database at sPath + "\" + sName + ".ovs", opened shared for reading and writing through the
// process's one engine, mdbeEngine (for reading only when bReadOnly). Opening writes nothing: a
// database only read stays byte for byte as it was. Raises the engine's error.
jet::dao::Database OpenProjectDatabase(const std::string& sPath, const std::string& sName,
                                       bool bReadOnly = false);
// The same for a source database the run only reads: opened for writing, or, where the file or its
// folder does not allow that (3051), for reading only, which the run's report notes.
jet::dao::Database OpenSourceDatabase(const std::string& sPath, const std::string& sName);
// Opens the shared record sets of both databases into mdicSingleTables and mdicClientTables, once per
// run. False after a reported error; the sets opened before it stay registered.
bool OpenRecorsets();
// Closes every registered record set and both databases, skipping what fails. Returns the number of
// the last error skipped, 0 when none.
int32_t CloseDatabases();

// ---- Languages (merge_languages.cpp) --------------------------------------------------------------
// Adds each client language the single database lacks: its TcfgLanguages row, its column in
// TidxTexts, TidxTextFlags and TidxFontClasses, and its column name in mdicNewLanguages.
bool AddNewLanguagesToSingle();

// ---- System values and formula settings (system_values.cpp) ---------------------------------------
// Rewrites the single database's "Global" settings for the single project.
bool ChangeSystemValues();
// Sets Value of the first row of rs with that Section and Entry (case-blind); False when there is none.
bool EditiereSystemInfo(jet::dao::Recordset& rs, std::string sSection, std::string sEntry,
                        std::string sValue);
// Points the formula components and formulas at the single project's formula project.
bool ChangeFormulaValues();

// ---- Text trees (merge_texts.cpp, text_reads.cpp, text_writes.cpp) --------------------------------
// Each family reads both trees into text maps keyed by the lower-cased path below the root group,
// adds the client texts whose path the single database lacks (creating the missing groups of the path)
// and updates those it has by the data-precedence choice. Nothing is deleted; names, groups and IDs of
// existing texts never change.
//
// System texts: root group Type -100, groups of every type below it.
bool AddClientSystemTextsToSingle();
// Adds the entries below lParentGroupID of db to dicTexts (0 and "": the whole tree). Two entries whose
// paths differ only in case collide: the second is reported and left out, the reading goes on.
void ReadAllSystemTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                        TextMap& dicTexts);
// Creates a client text in the single database, with the missing groups of its path. A group entry does
// nothing. When a group of the path cannot be created, the text is not added (False).
bool AddNewSystemText(const std::shared_ptr<cTextInfo>& objInfo);
// A new group below lParentGroupID with the type of the client group lClientParentID; its ID, or 0
// after a reported error.
int32_t AddSystemTextGroup(jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                           const std::string& sGroupName, int32_t lClientParentID);
// A new text in group lParentGroupID with all of the client's values; its ID, or 0 after an error.
int32_t AddSystemText(const std::shared_ptr<cTextInfo>& objInfo, jet::dao::Recordset& rsTexts,
                      int32_t lParentGroupID, const std::string& sTextName);
// Updates the single database's text objSingle from objClient by the data-precedence choice.
bool EditSystemText(const std::shared_ptr<cTextInfo>& objClient, const std::shared_ptr<cTextInfo>& objSingle);

// User ("index") texts: root group Type 0, only groups of Type 0 at every level; new groups are of
// Type 0. Otherwise as the system texts.
bool AddClientUserTextsToSingle();
void ReadAllIndexTexts(jet::dao::Database& db, int32_t lParentGroupID, const std::string& sParentPath,
                       TextMap& dicTexts);
bool AddNewIndexText(const std::shared_ptr<cTextInfo>& objInfo);
int32_t AddIndexTextGroup(jet::dao::Recordset& rsGroups, int32_t lParentGroupID,
                          const std::string& sGroupName);
int32_t AddIndexText(const std::shared_ptr<cTextInfo>& objInfo, jet::dao::Recordset& rsTexts,
                     int32_t lParentGroupID, const std::string& sTextName);
bool EditIndexText(const std::shared_ptr<cTextInfo>& objClient, const std::shared_ptr<cTextInfo>& objSingle);

// The record of the text on which rs stands, with sTextPath as its name; no record after an error.
std::shared_ptr<cTextInfo> GetTextInfo(jet::dao::Recordset& rs, const std::string& sTextPath);

// ---- Fonts, font classes, text flags (merge_fonts.cpp) --------------------------------------------
// Each walks the client's rows and looks for the same item in the single database: fonts and font
// classes by Name (case-blind), text flags by TextID. A missing row is added (every column but ID,
// values as they are); an existing one follows the data-precedence choice. False after a reported
// error: the rows saved before it stay, the rest of the client's rows are not merged.
//
// An existing font is overwritten with client data kept and left alone with server data kept.
bool AddClientFontsToSingle();
// An existing font class takes every client value (a Null written as 0) with client data kept, and
// only the columns of the languages the merge added (a Null written as 0) with server data kept.
bool AddClientFontClassesToSingle();
// As font classes, with Null values written as Null.
bool AddTextFlagsToSingle();

}  // namespace MAccessDatabase
