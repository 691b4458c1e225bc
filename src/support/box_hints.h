// support/box_hints.h
// What the product's boxes say beyond their message-table text: the cause a check found, with the
// key, value and folder it looked at, as a hint below the message (platform/ui/ui.h: BoxHint), and
// the files a question about a non-empty folder is about. Hints are worded in the language of the
// message column the lookups use (German for column 0, English otherwise); their English text is the
// console's "hint:" line. Each function only reads: the registry, the drive map, the folders.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace support {

// Why the project `sName` was not found: no registry file, no key with a "Path" value (naming the
// store and the key), a drive without mapping, or the database file missing (with its host path).
platform::ui::BoxHint ProjectNotFoundHint(const std::string& sName);
// Why the installation check failed for the install folder `sInstall` read from the environment's
// key ("" when the value is missing): names the key, the value, the store and the folder looked for.
platform::ui::BoxHint InstallationHint(const std::string& sInstall);
// A blank in the single project's name; slashes in its directory; a drive without mapping.
platform::ui::BoxHint BlankInNameHint();
platform::ui::BoxHint SlashInPathHint();
platform::ui::BoxHint UnmappedDriveHint(const std::string& sDrive);
// The single directory is a drive's or share's root; a name has characters outside the designer
// files' code page; a character beyond U+FFFF; a name the host cannot hold for its length.
platform::ui::BoxHint WholeDriveHint();
platform::ui::BoxHint DesignerCodePageHint();
platform::ui::BoxHint BeyondUnicodePlaneHint();
platform::ui::BoxHint NameTooLongHint();

// Up to this many of a folder's files are named in the question before it replaces them.
inline constexpr size_t kNamedFiles = 10;
// The files below the folder `sFolder`, relative to it ("OVFormula\Alt.frm"), sorted, for a question
// about it; a folder holding only empty subfolders gives those ("Leer\").
std::vector<std::string> FolderEntries(const std::string& sFolder);
// The lines added below message 506 for the folder `sFolder` holding `vEntries`: up to kNamedFiles of
// them, then how many more, and the backup folder beside it that the replaced files go to first.
std::string OverwriteDetails(const std::string& sFolder, const std::vector<std::string>& vEntries);

}  // namespace support
