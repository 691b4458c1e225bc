// support/conversion_report.h
// The conversion report: what a run was given, what it chose, what every stage did (counts, and
// each entry it added or overwrote, with the values before and after where the data-precedence
// choice decided), every warning and error with the file or table it concerns, how it ended and
// how long it took. As text for people (the caller writes it as UTF-8 with a byte order mark, so
// Windows editors show the umlauts) and as JSON for scripts. Read from the run log and the counts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_log.h"
#include "support/undo_record.h"
#include "support/unlisted_file.h"

namespace support {

struct ReportFacts {
    std::string sClientName, sClientPath;
    std::string sServerName, sServerPath;
    std::string sSingleName, sSinglePath;
    bool bKeepClientData = true;
    std::string sRegistry;  // the settings registry's store
    std::string sStarted;   // "2026-12-24 08:15:30"
    double dSeconds = 0;
    Outcome outcome = Outcome::kFailed;
    bool bRegistered = false;
    bool bCheckOnly = false;  // a check: nothing was written
    std::string sProjectAt;   // where the built project is: the single directory, or the staging folder kept
    std::string sBackupFolder;           // "" when nothing was replaced
    std::vector<std::string> vReplaced;  // files of the single directory replaced, relative to it
    // The project was moved in and then taken out again (its registration failed); the files of that
    // move-in that could not be put back, relative to the directory.
    bool bMovedBack = false;
    std::vector<std::string> vNotRestored;
    // The registration: its key, whether it was there before, each value set with its old and new data,
    // and where the old key is kept in registry-export syntax ("" when nothing was written).
    std::string sRegistrationKey;
    bool bKeyExisted = false;
    std::vector<RegistryChange> vRegistryValues;
    std::string sRegistryBefore;
    std::string sUndoRecord;  // the record --undo reads, "" when the run cannot be undone
    // The files below the source projects' folders that no entry named, and whether the run was asked
    // to copy them (--copy-unlisted).
    bool bCopyUnlisted = false;
    std::vector<UnlistedFile> vUnlisted;
};

// The report file starts with the byte order mark Windows editors look for and ends its lines in CR LF.
inline constexpr std::string_view kReportStart = "\xEF\xBB\xBF";
inline constexpr std::string_view kReportLineEnd = "\r\n";

// The report's lines, UTF-8, without line ends.
std::vector<std::string> ReportLines(const ReportFacts& objFacts);
// The same lines, each handed to fnLine as it is made (valid for the call only).
void ForEachReportLine(const ReportFacts& objFacts, const std::function<void(std::string_view)>& fnLine);
// The lines as one text after sStart, each followed by sLineEnd.
std::string ReportText(const ReportFacts& objFacts, std::string_view sLineEnd, std::string_view sStart = {});
// The same as one JSON object.
std::string ReportJson(const ReportFacts& objFacts);
// The same JSON in pieces, each handed to fnPiece as it is made (valid for the call only), so that a
// report of a million entries goes to its file without being held whole.
void ForEachJsonPiece(const ReportFacts& objFacts, const std::function<void(std::string_view)>& fnPiece);
// Writes the JSON so into the file at sHostPath (made or emptied first); false when it could not be
// written. Safe beside ForEachReportLine on another thread: both only read the run's log and counts.
bool WriteReportJson(const ReportFacts& objFacts, const std::string& sHostPath);

}  // namespace support
