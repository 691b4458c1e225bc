// wizard/run_undo.h
// Undoing a completed conversion run from its report: the undo record beside the report (see
// support/undo_record.h) says what the run wrote, kept and registered. The files the run wrote must
// be as it left them (same size and hash), the old versions still in the backup folder, and the
// registration still the one the run set; otherwise nothing is done and the result says why. Then
// the run's files go, the old versions come back from the backup folder, the folders the run made go
// when empty, and the registration gets its old values back, or goes when the run made it.
//
// The report's path and everything in the record are outside input: the record may only name the
// folder the report lies in (its single directory), that directory's backup sibling and a project's
// registration key; paths are used as paths only, never handed to a shell or another program.
#pragma once

#include <string>
#include <vector>

namespace run_undo {

struct UndoResult {
    bool bDone = false;     // everything was put back (a check: everything could be)
    bool bRefused = false;  // the record, the files or the registration did not allow it; nothing changed
    std::vector<std::string> vLines;  // what it did, would do, or why not (UTF-8, German as the report)
};

// Undoes the run whose report is at sReportHost (a host path); with bCheckOnly only says what it
// would do. Raises nothing: every error is a line of the result.
UndoResult UndoRun(const std::string& sReportHost, bool bCheckOnly);

}  // namespace run_undo
