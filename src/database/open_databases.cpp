// database/open_databases.cpp
// Opening the project databases, the run's shared record sets, and closing everything again.
#include <memory>
#include <string>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "jet/dao/db_engine.h"
#include "jet/file_system.h"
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
        auto sHost = platform::fs::FileSystem::Instance().ToHost(sPath);
        if (!sHost) return jet::Status::Error(jet::ErrorNumber::kFileNotFound, sPath);
        return jet::DefaultFileSystem().Open(*sHost, eMode);
    }
    bool Exists(const std::string& sPath) override {
        auto sHost = platform::fs::FileSystem::Instance().ToHost(sPath);
        return sHost && jet::DefaultFileSystem().Exists(*sHost);
    }
    jet::Status Remove(const std::string& sPath) override {
        auto sHost = platform::fs::FileSystem::Instance().ToHost(sPath);
        if (!sHost) return jet::Status::Error(jet::ErrorNumber::kFileNotFound, sPath);
        return jet::DefaultFileSystem().Remove(*sHost);
    }
    jet::Status Rename(const std::string& sFrom, const std::string& sTo) override {
        auto sHostFrom = platform::fs::FileSystem::Instance().ToHost(sFrom);
        auto sHostTo = platform::fs::FileSystem::Instance().ToHost(sTo);
        if (!sHostFrom || !sHostTo) return jet::Status::Error(jet::ErrorNumber::kFileNotFound, sFrom);
        return jet::DefaultFileSystem().Rename(*sHostFrom, *sHostTo);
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

// Closes the sets in insertion order and empties the registry; returns the last error skipped.
int32_t CloseRegistry(RecordsetRegistry& dicTables) {
    int32_t lLastError = 0;
    for (const std::string& sTable : dicTables.Keys()) {
        int32_t lError = support::ResumeNext([&] { dicTables.Item(sTable).Close(); });
        if (lError != 0) lLastError = lError;
    }
    dicTables.RemoveAll();
    return lLastError;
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
    auto Remember = [&lLastError](int32_t lError) {
        if (lError != 0) lLastError = lError;
    };
    Remember(CloseRegistry(mdicSingleTables));
    Remember(support::ResumeNext([] { mdbSingle.Close(); }));
    mdbSingle = jet::dao::Database();
    Remember(CloseRegistry(mdicClientTables));
    Remember(support::ResumeNext([] { mdbClient.Close(); }));
    mdbClient = jet::dao::Database();
    return lLastError;
}

}  // namespace MAccessDatabase
