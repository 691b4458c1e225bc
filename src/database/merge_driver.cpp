// database/merge_driver.cpp
// CopyClientDatabaseData: the whole database half of a conversion run.
#include <string>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "support/ErrorTrap.h"
#include "support/MLaufzeitAnzeige.h"
#include "support/MResource.h"
#include "support/run_counts.h"
#include "support/stop_request.h"

namespace MAccessDatabase {

namespace {

// A stage as one transaction of the engine's workspace: the single database, which this run has just
// made, receives the stage's rows at its end in one ordered write instead of one write per saved row.
// A stage that fails keeps what it saved before its error, as it would without the transaction; a
// commit that fails is reported under the driver's name and the run goes on. A stage a stop cut
// short keeps nothing: its rows are dropped with the transaction and not counted.
template <typename Stage>
void RunInTransaction(Stage fnStage) {
    jet::dao::Workspace wsEngine = mdbeEngine->Workspaces(0);
    if (wsEngine.InTransaction()) wsEngine.Rollback();  // left open by a run that stopped early
    const support::CountsMark objCounted = support::MarkCounts();
    wsEngine.BeginTrans();
    fnStage();
    if (support::StopRequested()) {
        support::ResumeNext([&] { wsEngine.Rollback(); });
        support::RestoreCounts(objCounted);
        return;
    }
    support::ErrorTrap(support::Trap::kCopyClientDatabaseData, false, [&] {
        wsEngine.CommitTrans();
        return true;
    });
}

// One announced stage: its status text with an empty bar, the stage, then the bar filled.
template <typename Stage>
void RunStep(platform::ui::Form& frm, const std::string& sStatus, Stage fnStage) {
    if (support::StopRequested()) return;  // after a stop no further step begins
    MLaufzeitAnzeige::ShowStep(frm, 1, 0, 0, sStatus, "");
    RunInTransaction(fnStage);
    MLaufzeitAnzeige::StepDone(frm, false);
}

std::string StatusText(int32_t lId) { return MResource::GetMessage(lId, {}); }

}  // namespace

bool CopyClientDatabaseData(platform::ui::Form& frm, std::string sSinglePath, std::string sSingleName,
                            std::string sClientPath, std::string sClientName, std::string sServerPath,
                            std::string sServerName, bool bKeepClientData) {
    (void)sServerPath;  // the single database already is the server's copy
    return support::ErrorTrap(support::Trap::kCopyClientDatabaseData, false, [&] {
        msSinglePath = sSinglePath;
        msSingleName = sSingleName;
        msClientPath = sClientPath;
        msClientName = sClientName;
        msServerName = sServerName;
        mbKeepClientData = bKeepClientData;
        msSeparator = "\xC2\x81";  // U+0081, one character

        // Nothing of an earlier run is carried over, even one that stopped before closing.
        mdicSingleTables.RemoveAll();
        mdicClientTables.RemoveAll();
        mdicNewLanguages.RemoveAll();

        mdbSingle = OpenProjectDatabase(msSinglePath, msSingleName);
        // The client is only read: where it cannot be opened for writing it is read all the same.
        mdbClient = OpenSourceDatabase(msClientPath, msClientName);

        // Languages come first and before the record sets are opened: the sets must include the
        // language columns added here, and mdicNewLanguages must be complete before any stage reads
        // it. User texts go before system texts, fonts before font classes before text flags.
        RunStep(frm, StatusText(2004), [] { AddNewLanguagesToSingle(); });
        OpenRecorsets();
        RunStep(frm, StatusText(2005), [] { ChangeSystemValues(); });
        RunStep(frm, StatusText(2006), [] { ChangeFormulaValues(); });
        RunStep(frm, StatusText(2007), [] { AddClientUserTextsToSingle(); });
        RunStep(frm, "Die Systemtexte werden bearbeitet.", [] { AddClientSystemTextsToSingle(); });
        RunStep(frm, StatusText(2008), [] { AddClientFontsToSingle(); });
        RunStep(frm, StatusText(2009), [] { AddClientFontClassesToSingle(); });
        RunStep(frm, StatusText(2010), [] { AddTextFlagsToSingle(); });

        CloseDatabases();
        return true;
    });
}

}  // namespace MAccessDatabase
