// support/run_log.h
// What a conversion run reports about itself, beyond the boxes it shows: every error its procedures
// trapped and every entry they skipped, each as a warning or a failure, with the file or table it
// concerns, and the run's outcome from them.
//
// A warning is an entry left out while its stage still ran to its end: a text whose path collides
// in letter case with another, a text or group the single database refused (a name too long for its
// column), a designer source file that is missing or could not be copied or edited (also the silent
// exits on permission denied). Everything else a procedure of the run traps is a failure: a stage
// or a whole table or file that did not get done, a database that could not be opened, the group
// project or the registration not written, an interrupted run.
//
// The log belongs to the user-interface thread; BeginRun empties it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

enum class Severity { kWarning, kFailure };

// How a run ended, with the exit status of the headless converter as its value.
enum class Outcome : int32_t { kClean = 0, kFailed = 1, kWarnings = 3 };

struct RunNote {
    Severity severity;
    std::string sProcedure;  // the procedure that reported it
    int32_t lNumber = 0;     // the platform's error number, 0 for a skipped entry without an error
    std::string sText;       // the error description or what was skipped
    std::string sConcerns;   // the file or table, "" when unknown
};

// The severity of an error trapped by sProcedure with error lNumber (see the paragraph above): the
// severity of the trap titled sProcedure in support/trap_titles.h; a failure for a title no trap has.
Severity SeverityOf(const std::string& sProcedure, int32_t lNumber);
// The table a procedure of the merge works on, from the same row ("" when it is not one of them).
std::string TableOf(const std::string& sProcedure);

// Empties the log, and the counts of run_counts.h, at the start of a run.
void BeginRun();
// Records an error trapped by sProcedure; its severity from SeverityOf, its subject from the
// innermost ScopedSubject, else from TableOf.
void NoteError(const std::string& sProcedure, int32_t lNumber, const std::string& sDescription);
// Records an entry skipped without an error (a missing source file, say).
void NoteWarning(const std::string& sProcedure, const std::string& sText, const std::string& sConcerns);
// Records a failure that no trap saw (an interrupted run, a stage refused by the run itself).
void NoteFailure(const std::string& sProcedure, const std::string& sText, const std::string& sConcerns);

// Records a notice: something the user should know that left nothing out (a source database read
// without write access, say). Notices are neither warnings nor failures and change no outcome.
void NoteNotice(const std::string& sText, const std::string& sConcerns);

const std::vector<RunNote>& RunNotes();
// The notices of the run, in the order given (their severity is kWarning and means nothing).
const std::vector<RunNote>& RunNotices();
int32_t WarningCount();
int32_t FailureCount();
// Clean without notes; with warnings only, kWarnings; kFailed with any failure or when the run did
// not reach its end.
Outcome RunOutcome(bool bCompleted);

// While it lives, errors and warnings recorded name sConcerns (a file being copied, say).
class ScopedSubject {
 public:
    explicit ScopedSubject(std::string sConcerns);
    ~ScopedSubject();
    ScopedSubject(const ScopedSubject&) = delete;
    ScopedSubject& operator=(const ScopedSubject&) = delete;

 private:
    std::string sPrevious_;
};

}  // namespace support
