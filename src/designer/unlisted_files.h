// designer/unlisted_files.h
// The files of a source project's folder that the designer copy leaves behind, and their copy on
// request. The copy takes only what the project file's entries name; a program that opens files below
// its folder at run time (App.Path & "\Berichte\...") finds them missing in the single project unless
// they are listed, and copied where the user asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/unlisted_file.h"

namespace MCopyDesignerFiles {

// Every file below sSourcePath (subfolders included) that is neither named by an entry of the project
// file sSourcePath\sSourceName.vbp (extension by lProjectKind, as SaveDesignerFile reads it; an
// entry's data files count whether or not they exist) nor the project file or the project database
// (sSourceName.ovs) the run reads itself, nor any of these of the projects vAlsoRead (path, name:
// the other half of the conversion, which may share the folder), in the folder walk's order (files first,
// then subfolders, each sorted without regard to case). Left out: build outputs and work files of the
// development environment (".exe", ".dll", ".ocx", ".vbw", ".scc", ".log", ".bak", names beginning with "~"),
// the folders in vSkipFolders and everything below them, and the single directory's own siblings
// (its staging, backup and journal folders and its failure report, all named after it). Paths compare
// without regard to case. sProject goes into each record as it stands. Raises platform::Error when a
// folder cannot be read; leaves the extension table at lProjectKind.
std::vector<support::UnlistedFile> FindUnlisted(
    const std::string& sSourcePath, const std::string& sSourceName, int32_t lProjectKind,
    const std::string& sProject, const std::string& sSinglePath, const std::vector<std::string>& vSkipFolders,
    const std::vector<std::pair<std::string, std::string>>& vAlsoRead = {});

// Copies each file of vFiles to sSinglePath\sFolder\sPath, sFolder being the one its project's
// entries went to (vProjectFolders: sProject -> folder relative to sSinglePath, "" for the single
// directory itself), the folders on the way made when missing, and sets sCopiedTo. A file whose target
// is one of vRunWritten (paths relative to sSinglePath: what the run wrote or will write there) or one
// an earlier file of vFiles was copied to is not copied: its sLeftOut says why. A copy that fails is
// left out with the error's text and counted as a warning of the run (support/run_log.h); the others
// are still copied.
void CopyUnlisted(std::vector<support::UnlistedFile>& vFiles, const std::string& sSinglePath,
                  const std::vector<std::pair<std::string, std::string>>& vProjectFolders,
                  const std::vector<std::string>& vRunWritten);

}  // namespace MCopyDesignerFiles
