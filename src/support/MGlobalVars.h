// support/MGlobalVars.h
// Process-wide state of the converter. Everything here is used on the user-interface thread only.
#pragma once

#include <string>

namespace MGlobalVars {

// The entry's result: "" at the start of each call, the single project's name after a completed run.
inline std::string gsConvertResult;
// The directory chosen in the directory picker, "" after a cancel.
inline std::string gsSelectedPath;

// Back to the state of a freshly started process (for tests).
void ResetGlobals();

}  // namespace MGlobalVars
