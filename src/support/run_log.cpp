#include "support/run_log.h"

#include <algorithm>
#include <utility>

#include "platform/error_number.h"
#include "support/run_counts.h"
#include "support/trap_titles.h"

namespace support {

namespace {

std::vector<RunNote> gcolNotes;
std::vector<RunNote> gcolNotices;
std::string gsSubject;

void Add(Severity severity, const std::string& sProcedure, int32_t lNumber, const std::string& sText,
         const std::string& sConcerns) {
    gcolNotes.push_back(RunNote{severity, sProcedure, lNumber, sText, sConcerns});
}

}  // namespace

// --- the classification: from the trap's row in support/trap_titles.h --------------------------

Severity SeverityOf(const std::string& sProcedure, int32_t lNumber) {
    // A stop asked for ends the run wherever it is met.
    if (lNumber == platform::Number(platform::ErrorNumber::kUserInterrupt)) return Severity::kFailure;
    const TrapTitle* pRow = FindTrapTitle(sProcedure);
    if (pRow == nullptr) return Severity::kFailure;
    if (pRow->bCollisionIsWarning &&
        lNumber == platform::Number(platform::ErrorNumber::kKeyAlreadyInCollection))
        return Severity::kWarning;
    return pRow->severity.value_or(Severity::kFailure);
}

std::string TableOf(const std::string& sProcedure) {
    const TrapTitle* pRow = FindTrapTitle(sProcedure);
    return pRow == nullptr ? "" : pRow->sTable;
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
