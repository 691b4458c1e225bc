#include "support/trap_titles.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <vector>

namespace support {

namespace {

constexpr Severity kEntry = Severity::kWarning;  // one entry left out, its stage goes on
constexpr Severity kStage = Severity::kFailure;  // a stage, a table or a file not done
constexpr bool kCollisionIsWarning = true;

constexpr std::array<TrapTitle, static_cast<size_t>(Trap::kCount)> kTitles = {{
    // trap, title, severity, whether a collision is a warning, table
    {Trap::kConvertClientServerToSingle, "ConvertClientServerToSingle", kStage},
    {Trap::kIsOK, "IsOK", kStage},
    {Trap::kInitMe, "InitMe", kStage},
    {Trap::kConvert, "Convert", kStage},
    {Trap::kMakeDesigner, "MakeDesigner", kStage},
    {Trap::kMakeDataBase, "MakeDataBase", kStage},
    {Trap::kMoveIntoPlace, "MoveIntoPlace", kStage},
    {Trap::kWriteServerRegistry, "WriteServerRegistry", kStage},
    {Trap::kWriteReport, "WriteReport", kStage},
    {Trap::kCheckPathString, "CheckPathString", kStage},
    {Trap::kCheckNameString, "CheckNameString", kStage},
    {Trap::kCreatePath, "CreatePath", kStage},
    {Trap::kSaveDesignerFile, "SaveDesignerFile", kStage},
    // A source file that could not be read, copied or edited is one entry of its project.
    {Trap::kGetSourceFileDescription, "GetSourceFileDescription", kEntry},
    {Trap::kReplaceInFile, "ReplaceInFile", kEntry},
    {Trap::kSchreibschutzAufheben, "SchreibschutzAufheben", kEntry},
    {Trap::kCreateGroupProject, "CreateGroupProject", kStage},
    {Trap::kCopyClientDatabaseData, "CopyClientDatabaseData", kStage},
    {Trap::kOpenRecorsets, "OpenRecorsets", kStage},
    {Trap::kAddNewLanguagesToSingle, "AddNewLanguagesToSingle", kStage, false, "TcfgLanguages"},
    {Trap::kEditiereSystemInfo, "EditiereSystemInfo", kStage, false, "TcfgSystem"},
    {Trap::kChangeSystemValues, "ChangeSystemValues", kStage, false, "TcfgSystem"},
    {Trap::kChangeFormulaValues, "ChangeFormulaValues", kStage, false, "TvbfFormulas"},
    {Trap::kAddClientSystemTextsToSingle, "AddClientSystemTextsToSingle", kStage, false, "TidxTexts"},
    {Trap::kReadAllSystemTexts, "ReadAllSystemTexts", kStage, kCollisionIsWarning, "TidxTexts"},
    // A text or group the single database refused (a name too long for its column) is one entry.
    {Trap::kAddNewSystemText, "AddNewSystemText", kEntry, false, "TidxTexts"},
    {Trap::kAddSystemTextGroup, "AddSystemTextGroup", kEntry, false, "TidxGroups"},
    {Trap::kAddSystemText, "AddSystemText", kEntry, false, "TidxTexts"},
    {Trap::kEditSystemText, "EditSystemText", kEntry, false, "TidxTexts"},
    {Trap::kAddClientUserTextsToSingle, "AddClientUserTextsToSingle", kStage, false, "TidxTexts"},
    {Trap::kReadAllIndexTexts, "ReadAllIndexTexts", kStage, kCollisionIsWarning, "TidxTexts"},
    {Trap::kAddNewIndexText, "AddNewIndexText", kEntry, false, "TidxTexts"},
    {Trap::kAddIndexTextGroup, "AddIndexTextGroup", kEntry, false, "TidxGroups"},
    {Trap::kAddIndexText, "AddIndexText", kEntry, false, "TidxTexts"},
    {Trap::kEditIndexText, "EditIndexText", kEntry, false, "TidxTexts"},
    {Trap::kGetTextInfo, "GetTextInfo", kEntry, false, "TidxTexts"},
    {Trap::kAddClientFontsToSingle, "AddClientFontsToSingle", kStage, false, "TidxFonts"},
    {Trap::kAddClientFontClassesToSingle, "AddClientFontClassesToSingle", kStage, false, "TidxFontClasses"},
    {Trap::kAddTextFlagsToSingle, "AddTextFlagsToSingle", kStage, false, "TidxTextFlags"},
}};

// RowOf finds a row by its place: the rows follow the enumerators.
constexpr bool InTheOrderOfTrap() {
    for (size_t i = 0; i < kTitles.size(); ++i) {
        if (kTitles[i].eTrap != static_cast<Trap>(i)) return false;
    }
    return true;
}
static_assert(InTheOrderOfTrap(), "a row of kTitles out of the order of Trap, or missing");

}  // namespace

std::span<const TrapTitle> TrapTitles() { return kTitles; }

const TrapTitle& RowOf(Trap eTrap) {
    assert(eTrap != Trap::kCount);
    return kTitles[static_cast<size_t>(eTrap)];
}

const std::string& TitleOf(Trap eTrap) {
    assert(eTrap != Trap::kCount);
    // As std::string once, since the box and the run log take the title as one.
    static const std::vector<std::string> kStrings = [] {
        std::vector<std::string> vTitles;
        for (const TrapTitle& row : kTitles) vTitles.emplace_back(row.sTitle);
        return vTitles;
    }();
    return kStrings[static_cast<size_t>(eTrap)];
}

const TrapTitle* FindTrapTitle(const std::string& sTitle) {
    for (const TrapTitle& row : kTitles) {
        if (sTitle == row.sTitle) return &row;
    }
    return nullptr;
}

}  // namespace support
