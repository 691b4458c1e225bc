// database/check_database.cpp
// CheckProjectDatabase: a project database read through before a run writes anything.
#include <string>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "platform/current_error.h"

namespace MAccessDatabase {

std::string CheckProjectDatabase(const std::string& sPath, const std::string& sName) {
    // Every table a merge stage opens, read to its end: a damaged page or row shows here, before the
    // single database is even copied, instead of halfway through a stage.
    static const char* const kTables[] = {TcfgLanguages, TcfgSystem, TvbfFormulas,    TidxGroups,
                                          TidxTexts,     TidxFonts,  TidxFontClasses, TidxTextFlags};
    std::string sTable;
    try {
        // For reading only: the check must not change the user's file, and a read-only one passes.
        jet::dao::Database db = OpenProjectDatabase(sPath, sName, true);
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
