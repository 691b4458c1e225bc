// database/open_databases.cpp
// Opening the project databases, the run's shared record sets, and closing everything again.
#include <memory>
#include <optional>
#include <string>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "jet/dao/db_engine.h"
#include "jet/dao/error.h"
#include "platform/current_error.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"
#include "support/run_log.h"

namespace MAccessDatabase {

namespace {

// Project directories are Windows paths ("C:\Projekte\Anlage"); the engine opens host files. The
// platform's drive and share maps resolve one to the other, and match a name without regard to
// case when the exact one is missing, as the project's file system did.
std::optional<std::string> ToHost(const std::string& sPath) {
    return platform::fs::FileSystem::Instance().ToHost(sPath);
}

jet::dao::DBEngine& Engine() {
    if (!mdbeEngine) mdbeEngine = std::make_unique<jet::dao::DBEngine>(jet::dao::PathMapper(ToHost));
    return *mdbeEngine;
}

// Registers the set returned for sTable; a set returned as nothing is simply left out.
void RegisterSet(jet::dao::Database& db, RecordsetRegistry& dicTables, const char* sTable) {
    jet::dao::Recordset rs = db.OpenRecordset(sTable, jet::dao::dbOpenDynaset);
    if (!rs.IsNothing()) dicTables.Add(sTable, rs);
}

// One statement of CloseDatabases: whatever fails is skipped, and its number is kept as the last one.
template <typename Statement>
void Skip(int32_t& lLastError, Statement fnStatement) {
    support::ResumeNext([&] {
        try {
            fnStatement();
        } catch (...) {
            lLastError = platform::CurrentError().number;
        }
    });
}

// Closes the sets in insertion order, then empties the registry.
void CloseRegistry(RecordsetRegistry& dicTables, int32_t& lLastError) {
    for (auto& [sTable, rs] : dicTables) Skip(lLastError, [&rs = rs] { rs.Close(); });
    dicTables.RemoveAll();
}

}  // namespace

void ResetModuleState() {
    ForgetHeldTextReads();
    mdbSingle = jet::dao::Database();
    mdbClient = jet::dao::Database();
    mdicSingleTables.RemoveAll();
    mdicClientTables.RemoveAll();
    mdicNewLanguages.RemoveAll();
    mbKeepClientData = true;
    msSeparator.clear();
    msSinglePath.clear();
    msSingleName.clear();
    msClientPath.clear();
    msClientName.clear();
    msServerName.clear();
}

jet::dao::Database OpenProjectDatabase(const std::string& sPath, const std::string& sName, bool bReadOnly) {
    ForgetHeldTextReads();
    return Engine().OpenDatabase(sPath + "\\" + sName + ".ovs", bReadOnly);
}

jet::dao::Database OpenSourceDatabase(const std::string& sPath, const std::string& sName) {
    try {
        return OpenProjectDatabase(sPath, sName);
    } catch (const jet::dao::Error& e) {
        if (e.number() != static_cast<int32_t>(jet::ErrorNumber::kCannotOpenFile)) throw;
    }
    jet::dao::Database db = OpenProjectDatabase(sPath, sName, true);
    support::NoteNotice(
        "Die Datenbank lässt sich nicht zum Schreiben öffnen; sie wurde nur zum Lesen geöffnet.",
        sPath + "\\" + sName + ".ovs");
    return db;
}

bool OpenRecorsets() {
    return support::ErrorTrap(support::Trap::kOpenRecorsets, false, [] {
        // The language merge has run before this, so the sets of TidxTexts, TidxTextFlags and
        // TidxFontClasses are opened with the language columns it added.
        RegisterSet(mdbSingle, mdicSingleTables, TcfgSystem);
        RegisterSet(mdbClient, mdicClientTables, TcfgSystem);
        RegisterSet(mdbSingle, mdicSingleTables, TidxGroups);
        RegisterSet(mdbClient, mdicClientTables, TidxGroups);
        RegisterSet(mdbSingle, mdicSingleTables, TidxTexts);
        RegisterSet(mdbClient, mdicClientTables, TidxTexts);
        // Formulas are never taken from the client, so only the single database's set is opened.
        RegisterSet(mdbSingle, mdicSingleTables, TvbfFormulas);
        RegisterSet(mdbSingle, mdicSingleTables, TidxFonts);
        RegisterSet(mdbClient, mdicClientTables, TidxFonts);
        RegisterSet(mdbSingle, mdicSingleTables, TidxFontClasses);
        RegisterSet(mdbClient, mdicClientTables, TidxFontClasses);
        RegisterSet(mdbSingle, mdicSingleTables, TidxTextFlags);
        RegisterSet(mdbClient, mdicClientTables, TidxTextFlags);
        return true;
    });
}

int32_t CloseDatabases() {
    ForgetHeldTextReads();
    int32_t lLastError = 0;
    CloseRegistry(mdicSingleTables, lLastError);
    Skip(lLastError, [] { mdbSingle.Close(); });
    mdbSingle = jet::dao::Database();
    CloseRegistry(mdicClientTables, lLastError);
    Skip(lLastError, [] { mdbClient.Close(); });
    mdbClient = jet::dao::Database();
    return lLastError;
}

}  // namespace MAccessDatabase
