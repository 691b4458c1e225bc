// database/open_databases.cpp
// Opening the project databases, the run's shared record sets, and closing everything again.
#include <memory>
#include <string>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "jet/dao/db_engine.h"
#include "jet/dao/error.h"
#include "jet/file_system.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"

namespace MAccessDatabase {

namespace {

// Project directories are Windows paths ("C:\Projekte\Anlage"); the engine opens host files. This door
// resolves one to the other through the platform's drive and share maps, and matches a name without
// regard to case when the exact one is missing, as the project's file system did.
class ProjectFileDoor : public jet::FileSystem {
 public:
    jet::Result<std::unique_ptr<jet::RandomAccessFile>> Open(const std::string& sPath,
                                                             jet::OpenMode eMode) override {
        std::string sHost;
        if (!ToHost(sPath, sHost)) return NotFound(sPath);
        return jet::DefaultFileSystem().Open(sHost, eMode);
    }
    bool Exists(const std::string& sPath) override {
        std::string sHost;
        return ToHost(sPath, sHost) && jet::DefaultFileSystem().Exists(sHost);
    }
    jet::Status Remove(const std::string& sPath) override {
        std::string sHost;
        return ToHost(sPath, sHost) ? jet::DefaultFileSystem().Remove(sHost) : NotFound(sPath);
    }
    jet::Status Rename(const std::string& sFrom, const std::string& sTo) override {
        std::string sHostFrom, sHostTo;
        if (!ToHost(sFrom, sHostFrom) || !ToHost(sTo, sHostTo)) return NotFound(sFrom);
        return jet::DefaultFileSystem().Rename(sHostFrom, sHostTo);
    }

 private:
    // False when the path names no mapped drive or share.
    static bool ToHost(const std::string& sPath, std::string& sHost) {
        auto sMapped = platform::fs::FileSystem::Instance().ToHost(sPath);
        if (sMapped) sHost = *sMapped;
        return sMapped.has_value();
    }
    static jet::Status NotFound(const std::string& sPath) {
        return jet::Status::Error(jet::ErrorNumber::kFileNotFound, sPath);
    }
};

jet::dao::DBEngine& Engine() {
    static ProjectFileDoor objDoor;
    if (!mdbeEngine) mdbeEngine = std::make_unique<jet::dao::DBEngine>(&objDoor);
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
        } catch (const jet::dao::Error& e) {
            lLastError = e.number();
        } catch (const platform::Error& e) {
            lLastError = e.number();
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

jet::dao::Database OpenProjectDatabase(const std::string& sPath, const std::string& sName) {
    return Engine().OpenDatabase(sPath + "\\" + sName + ".ovs");
}

bool OpenRecorsets() {
    return support::ErrorTrap("OpenRecorsets", false, [] {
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
