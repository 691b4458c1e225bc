// platform/current_error.h
// The number and description of the exception being handled, as the platform's Err object would
// hold them. Every place that turns a caught exception into an error number (the product's error
// trap, the last catch point before the toolkit, the statements CloseDatabases skips) asks here,
// so they cannot drift apart.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error_texts.h"

namespace platform {

struct ErrorValue {
    int32_t number = 0;
    std::string description;
};

// The platform's and the engine's errors with their descriptions in the error language (see below);
// any other exception is 51 "Internal error", followed by what it says. REQUIRES: called while an
// exception is being handled (inside a catch).
ErrorValue CurrentError();

// The language CurrentError describes errors in: English until the product chooses the user's
// language (it does so where it stores the locale id its message table follows).
void SetErrorLanguage(ErrorLanguage language);
ErrorLanguage CurrentErrorLanguage();

}  // namespace platform
