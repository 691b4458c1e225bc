// support/ErrorTrap.h
// The procedures' error trap. A procedure with a trap of its own runs its body through ErrorTrap:
// the first platform or engine error ends the body, the common error box reports it (the number in
// decimal, a run of blanks, the description; OK only, no icon; the procedure's name as the title,
// from the table of support/trap_titles.h) and the procedure returns its default result. The errors
// reported are counted and go into the run log (support/run_log.h), so that a conversion run can
// tell the user whether it went through cleanly. Fail-silent procedures run each statement through
// ResumeNext instead.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "jet/dao/error.h"
#include "platform/error.h"
#include "support/trap_titles.h"

namespace support {

struct TrapOptions {
    // Blanks between number and description: five in most procedures, three in a few.
    int16_t lBlanks = 5;
    // End without a box on error 70 (permission denied); such an exit is not counted as a shown
    // error, but the run log keeps it as a warning.
    bool bSilentOn70 = false;
};

// The common error box for one trapped error, and the count. Used by ErrorTrap; callable directly.
void ReportError(const std::string& sProcedure, int32_t lNumber, const std::string& sDescription,
                 const TrapOptions& options = {});
// Errors reported since the last reset (the run resets it when it starts).
int32_t ErrorCount();
void ResetErrorCount();

namespace detail {
// Reports the exception in flight under eTrap's title; a foreign C++ exception is reported as error
// 51 ("Internal error") so that it too ends only the procedure, not the program.
void ReportCurrentException(Trap eTrap, const TrapOptions& options);
}  // namespace detail

// Runs `body` (returning the procedure's result) and returns its result, or `vDefault` after
// reporting the error that ended it. The options, where a procedure has any, come before the body,
// so that the body reads as the procedure's own block.
template <class Body>
std::invoke_result_t<Body&> ErrorTrap(Trap eTrap, std::invoke_result_t<Body&> vDefault,
                                      const TrapOptions& options, Body&& body) {
    try {
        return body();
    } catch (...) {
        detail::ReportCurrentException(eTrap, options);
    }
    return vDefault;
}
template <class Body>
std::invoke_result_t<Body&> ErrorTrap(Trap eTrap, std::invoke_result_t<Body&> vDefault, Body&& body) {
    return ErrorTrap(eTrap, std::move(vDefault), TrapOptions{}, std::forward<Body>(body));
}

// The same for a procedure without a result.
template <class Body>
requires std::is_void_v<std::invoke_result_t<Body&>>
void ErrorTrap(Trap eTrap, const TrapOptions& options, Body&& body) {
    try {
        body();
    } catch (...) {
        detail::ReportCurrentException(eTrap, options);
    }
}
template <class Body>
requires std::is_void_v<std::invoke_result_t<Body&>>
void ErrorTrap(Trap eTrap, Body&& body) { ErrorTrap(eTrap, TrapOptions{}, std::forward<Body>(body)); }

// Runs one statement of a fail-silent procedure; whatever it raises is dropped.
template <class Statement>
void ResumeNext(Statement&& statement) {
    try {
        statement();
    } catch (...) {
    }
}

}  // namespace support
