// support/MGlobalFuntions.h
// Checks of what the user types as the single project's directory and name, and the creation of a
// directory with all its missing levels. Each reports its own failures in a message box (texts from
// the message table) and returns False; a run-time error shows the common error box with the
// procedure's name and also gives False. Paths are Windows paths over platform/fs.
//
// The module's name keeps its historical spelling (MGlobalFuntions, i.e. "MGlobalFunctions"), as
// every caller knows it. Its procedures are split over two headers of the same name:
// support/MGlobalFuntions.h (these checks; bodies in path_checks.cpp) and designer/MGlobalFuntions.h
// (group project, description edits, read-only flag).
#pragma once

#include <cstdint>
#include <string>

namespace MGlobalFuntions {

// False, after message `lMsgId`, when a part of `sPath` after its first "\" (or the whole text when
// it has none) holds one of | ? : / " * > <. The drive part before the first "\" is not looked at.
bool CheckPathString(const std::string& sPath, int32_t lMsgId);
// False, after message `lMsgId`, when `sName` holds one of ? | / \ " * < > or a blank.
bool CheckNameString(const std::string& sName, int32_t lMsgId);
// True when the directory exists on return: found, or created level by level below an existing
// drive ("C:\...", message 809 when it is missing) or network share ("\\server\share\...", message
// 805 when the share is missing). A text without "\" that is no existing directory gives 805.
bool CreatePath(const std::string& sPath);

}  // namespace MGlobalFuntions
