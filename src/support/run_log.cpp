#include "support/run_log.h"

#include <algorithm>
#include <utility>

#include "support/run_counts.h"

namespace support {

namespace {

std::vector<RunNote> gcolNotes;
std::vector<RunNote> gcolNotices;
std::string gsSubject;

// Procedures that handle one entry of a stage: what they trap leaves that entry out and the stage
// goes on with the next one.
constexpr const char* kEntryProcedures[] = {
    "AddNewSystemText", "AddSystemTextGroup",       "AddSystemText", "EditSystemText",
    "AddNewIndexText",  "AddIndexTextGroup",        "AddIndexText",  "EditIndexText",
    "GetTextInfo",      "GetSourceFileDescription", "ReplaceInFile", "SchreibschutzAufheben",
};

// Error 457: the text map refused a second entry whose path differs only in case.
constexpr int32_t kDuplicateKey = 457;
// Error 18: the run was asked to stop.
constexpr int32_t kUserInterrupt = 18;

bool IsEntryProcedure(const std::string& sProcedure) {
    return std::any_of(std::begin(kEntryProcedures), std::end(kEntryProcedures),
                       [&](const char* s) { return sProcedure == s; });
}

void Add(Severity severity, const std::string& sProcedure, int32_t lNumber, const std::string& sText,
         const std::string& sConcerns) {
    gcolNotes.push_back(RunNote{severity, sProcedure, lNumber, sText, sConcerns});
}

}  // namespace

Severity SeverityOf(const std::string& sProcedure, int32_t lNumber) {
    // A stop asked for ends the run wherever it is met.
    if (lNumber == kUserInterrupt) return Severity::kFailure;
    if (IsEntryProcedure(sProcedure)) return Severity::kWarning;
    // The tree readers trap two things under their name: a collision, which leaves one entry out,
    // and a table that could not be read, which leaves the whole tree out.
    if ((sProcedure == "ReadAllSystemTexts" || sProcedure == "ReadAllIndexTexts") && lNumber == kDuplicateKey)
        return Severity::kWarning;
    return Severity::kFailure;
}

std::string TableOf(const std::string& sProcedure) {
    static const std::pair<const char*, const char*> kTables[] = {
        {"AddNewLanguagesToSingle", "TcfgLanguages"}, {"ChangeSystemValues", "TcfgSystem"},
        {"EditiereSystemInfo", "TcfgSystem"},         {"ChangeFormulaValues", "TvbfFormulas"},
        {"AddClientFontsToSingle", "TidxFonts"},      {"AddClientFontClassesToSingle", "TidxFontClasses"},
        {"AddTextFlagsToSingle", "TidxTextFlags"},    {"AddSystemTextGroup", "TidxGroups"},
        {"AddIndexTextGroup", "TidxGroups"},
    };
    for (const auto& [sName, sTable] : kTables) {
        if (sProcedure == sName) return sTable;
    }
    if (sProcedure.find("Text") != std::string::npos) return "TidxTexts";
    return "";
}

void BeginRun() {
    ClearCounts();
    gcolNotes.clear();
    gcolNotices.clear();
    gsSubject.clear();
}

void NoteError(const std::string& sProcedure, int32_t lNumber, const std::string& sDescription) {
    Add(SeverityOf(sProcedure, lNumber), sProcedure, lNumber, sDescription,
        gsSubject.empty() ? TableOf(sProcedure) : gsSubject);
}

void NoteWarning(const std::string& sProcedure, const std::string& sText, const std::string& sConcerns) {
    Add(Severity::kWarning, sProcedure, 0, sText, sConcerns);
}

void NoteFailure(const std::string& sProcedure, const std::string& sText, const std::string& sConcerns) {
    Add(Severity::kFailure, sProcedure, 0, sText, sConcerns);
}

void NoteNotice(const std::string& sText, const std::string& sConcerns) {
    for (const RunNote& n : gcolNotices) {
        if (n.sText == sText && n.sConcerns == sConcerns) return;  // the same file opened twice
    }
    gcolNotices.push_back(RunNote{Severity::kWarning, "", 0, sText, sConcerns});
}

const std::vector<RunNote>& RunNotes() { return gcolNotes; }
const std::vector<RunNote>& RunNotices() { return gcolNotices; }

int32_t WarningCount() {
    return static_cast<int32_t>(std::count_if(gcolNotes.begin(), gcolNotes.end(), [](const RunNote& n) {
        return n.severity == Severity::kWarning;
    }));
}

int32_t FailureCount() { return static_cast<int32_t>(gcolNotes.size()) - WarningCount(); }

Outcome RunOutcome(bool bCompleted) {
    if (!bCompleted || FailureCount() > 0) return Outcome::kFailed;
    return WarningCount() > 0 ? Outcome::kWarnings : Outcome::kClean;
}

ScopedSubject::ScopedSubject(std::string sConcerns)
    : sPrevious_(std::exchange(gsSubject, std::move(sConcerns))) {}
ScopedSubject::~ScopedSubject() { gsSubject = std::move(sPrevious_); }

}  // namespace support
