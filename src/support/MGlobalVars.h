// support/MGlobalVars.h
// Process-wide state of the converter. Everything here is used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/settings_registry.h"
#include "support/Dictionary.h"
#include "support/conversion_report.h"

namespace MGlobalVars {

// The entry's result: "" at the start of each call, the single project's name after a completed run.
inline std::string gsConvertResult;
// How the last run ended, as the headless converter's exit status: 0 clean, 3 completed with
// warnings, 1 not completed or no run at all (set to 1 at the start of each call).
inline int32_t glConvertOutcome = 1;
// The conversion report of the last run: where its text was written ("" when no run started).
inline std::string gsReportPath;
// A check: the run builds the single project in a temporary folder to see what it would do, and
// writes nothing of the project, the registry or the report; the report stays in gsReportFacts.
inline bool gbCheckOnly = false;
// Whether a run also copies the files of the source projects' folders that no entry names, keeping
// their paths below their project's folder (--copy-unlisted); a run lists them either way.
inline bool gbCopyUnlisted = false;
// The last run's report: its facts, from which (with the run's log and counts, kept until the next
// run begins) ForEachReportLine and ForEachJsonPiece make it again as often as asked; none before a
// run reached its report. The text and the JSON themselves are never held whole, so that a run of a
// million texts does not hold its report in memory.
inline std::optional<support::ReportFacts> gsReportFacts;
// The last run's report made again from its facts: as its file holds it (byte order mark, CR LF)
// and as JSON; "" when no run reached its report.
inline std::string LastReportText() {
    return gsReportFacts ? support::ReportText(*gsReportFacts, support::kReportLineEnd, support::kReportStart)
                         : std::string();
}
inline std::string LastReportJson() {
    return gsReportFacts ? support::ReportJson(*gsReportFacts) : std::string();
}
// Where the run also writes its report as JSON (a host path, "" for nowhere): set by the caller
// before the run; whether the last run wrote it there.
inline std::string gsReportJsonFile;
inline bool gbReportJsonWritten = false;
// The directory chosen in the directory picker, "" after a cancel.
inline std::string gsSelectedPath;

// The message table: key "R" and the id in decimal ("R1001"), item the texts of the language columns
// (index 0 German, index 1 the second language). Keys compare without regard to case, as the
// platform's collection does.
inline support::CaseBlindDictionary<std::vector<std::string>> gcolMessages;
// The column message lookups use; 0 unless MResource::SelectLanguage chose another.
inline int32_t glLanguage = 0;
// The locale id the wizard's start-up read from the registry (1031 when it is missing).
inline int32_t glLCID = 0;

// The settings registry component, made on first use and kept. It follows the process's store
// location (command-line option, OVS_REGISTRY, ~/.config/ovs/registry.reg) at each access.
inline platform::registry::SettingsRegistry gSettingsRegistry;

// Registry hives as the registry calls take them.
inline constexpr int32_t HKEY_CURRENT_USER = platform::registry::kHKeyCurrentUser;
inline constexpr int32_t HKEY_LOCAL_MACHINE = platform::registry::kHKeyLocalMachine;

// Back to the state of a freshly started process (for tests).
void ResetGlobals();

}  // namespace MGlobalVars
