// support/single_target.h
// What the single project's directory and name must be before a run writes anything, beyond the
// characters CheckPathString and CheckNameString look for: a directory inside a drive or share (the
// run builds beside it and backs up beside it), "." and ".." stepped through as the text reads, and
// only characters and name lengths every later stage can store.
#pragma once

#include <cstddef>
#include <string>

#include "platform/fs/file_system.h"

namespace support {

// sPath with "." parts dropped and each ".." taking away the part before it, as text: no ".." climbs
// above the drive ("C:") or share ("\\server\share"); a trailing "\" goes, except after a drive.
// A relative text ("Projekte\..\A") is returned as it stands.
std::string ResolveDots(const std::string& sPath);

// True for a drive's root ("C:", "C:\") and a share's root ("\\server\share", "\\server").
bool IsVolumeRoot(const std::string& sPath);

// Where a character cannot be stored: the message id of the reason, 0 for none.
constexpr int32_t kDesignerCodePage = 543;   // the designer files' code page, Windows-1252
constexpr int32_t kDatabaseSortOrder = 544;  // the project database's General sort order

struct RefusedCharacter {
    std::string sShown;   // the character and its code, "'😀' (U+1F600)"; "" when none is refused
    int32_t lReason = 0;  // kDesignerCodePage or kDatabaseSortOrder
};
// The first character of sText that the database cannot key, or, when bInDesignerFiles, that the
// designer files' code page cannot hold (the project name is written into them; the directory is
// not). Invalid UTF-8 counts as a character the code page cannot hold.
RefusedCharacter FirstRefusedCharacter(const std::string& sText, bool bInDesignerFiles);

// The longest file or folder name that the run makes from sPath and sName: the staging, journal and
// backup siblings of the directory, the report beside it, the formula project's file; its length as
// the host's file systems count it (platform::fs::HostNameLength), which allows kMaxNameLength.
constexpr size_t kMaxNameLength = platform::fs::kMaxHostNameLength;
struct LongestName {
    std::string sName;
    size_t lLength = 0;
};
LongestName LongestMadeName(const std::string& sPath, const std::string& sName);

}  // namespace support
