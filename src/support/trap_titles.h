// support/trap_titles.h
// The titles of the procedures' error traps, each written once, in one table. A trap names its row
// by the enumerator of its procedure (support::ErrorTrap(support::Trap::kMakeDesigner, ...)); the
// row gives the title of its error box (the procedure's own name, exactly as the procedure is
// called) and what an error it traps costs the run, which the run log (support/run_log.h) files as
// a warning or a failure. So a title renamed in the box is renamed in the run log with it, and a
// trap whose title has no severity is a fault the table's test finds.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "support/run_log.h"

namespace support {

// One enumerator a trap title, named after it; kCount counts them and is no trap.
enum class Trap {
    // the entry and the wizard
    kConvertClientServerToSingle,
    kIsOK,
    kInitMe,
    kConvert,
    kMakeDesigner,
    kMakeDataBase,
    kMoveIntoPlace,
    kWriteServerRegistry,
    kWriteReport,
    // the path and name checks
    kCheckPathString,
    kCheckNameString,
    kCreatePath,
    // the designer projects
    kSaveDesignerFile,
    kGetSourceFileDescription,
    kReplaceInFile,
    kSchreibschutzAufheben,
    kCreateGroupProject,
    // the database merge
    kCopyClientDatabaseData,
    kOpenRecorsets,
    kAddNewLanguagesToSingle,
    kEditiereSystemInfo,
    kChangeSystemValues,
    kChangeFormulaValues,
    kAddClientSystemTextsToSingle,
    kReadAllSystemTexts,
    kAddNewSystemText,
    kAddSystemTextGroup,
    kAddSystemText,
    kEditSystemText,
    kAddClientUserTextsToSingle,
    kReadAllIndexTexts,
    kAddNewIndexText,
    kAddIndexTextGroup,
    kAddIndexText,
    kEditIndexText,
    kGetTextInfo,
    kAddClientFontsToSingle,
    kAddClientFontClassesToSingle,
    kAddTextFlagsToSingle,
    kCount
};

struct TrapTitle {
    Trap eTrap;
    const char* sTitle;  // the error box's title
    // What an error the trap catches costs the run: a warning where it leaves one entry out and
    // the stage goes on with the next, a failure where a stage, a table or a file is not done.
    std::optional<Severity> severity;
    // The text tree readers trap two things under their title: a collision of two paths that differ
    // only in case (error 457), which leaves one entry out, a warning, and a table that could not be
    // read, which leaves the whole tree out, the failure `severity` says.
    bool bCollisionIsWarning = false;
    const char* sTable = "";  // the table the procedure works on, "" when it is not one of them
};

// The rows, in the order of Trap.
std::span<const TrapTitle> TrapTitles();
// The row of eTrap (REQUIRES: eTrap is not kCount).
const TrapTitle& RowOf(Trap eTrap);
// The title of eTrap, as the error box shows it.
const std::string& TitleOf(Trap eTrap);
// The row whose title is sTitle, compared exactly; null for a title no trap has.
const TrapTitle* FindTrapTitle(const std::string& sTitle);

}  // namespace support
