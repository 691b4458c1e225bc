// database/check_database.cpp
// CheckProjectDatabase: a project database read through before a run writes anything.
#include <string>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "jet/dao/db_engine.h"
#include "platform/current_error.h"
#include "platform/fs/file_system.h"

namespace MAccessDatabase {

std::string CheckProjectDatabase(const std::string& sPath, const std::string& sName) {
    // Every table a merge stage opens, read to its end: a damaged page or row shows here, before the
    // single database is even copied, instead of halfway through a stage.
    static const char* const kTables[] = {TcfgLanguages, TcfgSystem, TvbfFormulas,    TidxGroups,
                                          TidxTexts,     TidxFonts,  TidxFontClasses, TidxTextFlags};
    std::string sTable;
    try {
        // For reading only: the check must not change the user's file, and a read-only one passes.
        // Through an engine of its own, so that the two databases of a pair are checked at once,
        // each on a thread of its own.
        jet::dao::DBEngine objEngine(jet::dao::PathMapper([](const std::string& sWindows) {
            return platform::fs::FileSystem::Instance().ToHost(sWindows);
        }));
        jet::dao::Database db = objEngine.OpenDatabase(sPath + "\\" + sName + ".ovs", true);
        for (const char* sTableName : kTables) {
            sTable = sTableName;
            db.ReadThrough(sTable);
        }
        db.Close();
        return "";
    } catch (...) {
        const platform::ErrorValue error = platform::CurrentError();
        std::string sText = std::to_string(error.number) + " " + error.description;
        return sTable.empty() ? sText : sTable + ": " + sText;
    }
}

}  // namespace MAccessDatabase
