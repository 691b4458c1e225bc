// designer/entry_placement.h
// Where the source-file entries of a conversion's designer projects land, worked out from the
// project files before a file is copied. Every entry's files go beside their new project file
// unless another entry, or a file the run writes itself, already takes that name there: Windows
// folds letter case, so Hilfe.bas and HILFE.BAS are one file, and the client's folder holds the
// server's OVFormula folder. Such a later entry keeps its folder below its project's own (Alt\ for
// Alt\Hilfe.bas) or, when that is taken too or the entry lies outside its project, goes into a new
// folder named after its file (Hilfe_2\); its line in the new project file names it there. No file
// is renamed, so a form still finds its data file under the name it was saved with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace MCopyDesignerFiles {

// One designer project of the conversion, in the order the run copies them.
struct ProjectCopy {
    std::string sSourcePath;               // the source project's directory
    std::string sSourceName;               // its name, the base name of its project file
    int32_t lProjectKind = 1;              // selects the extension table (SaveDesignerFile)
    std::string sTargetFolder;             // where it lands, relative to the single directory ("OVFormula")
    std::vector<std::string> vRunWritten;  // file names the run itself writes into that folder
};

// An entry whose files do not go beside their project file.
struct Placement {
    std::string sProjectFile;  // the source project file, sSourcePath\sSourceName.vbp
    size_t lLine = 0;          // the index of the entry's line in it
    std::string sEntry;        // that line (UTF-8)
    std::string sFolder;       // the folder below the project's target folder its files go to
    std::string sTaken;        // the file, relative to the single directory, that was already taken
    std::string sTakenBy;      // what took it: another entry's line, or the run's own file
};

// The placements of every entry that cannot land beside its project file, in the order of copying.
// Each one is also recorded as a warning of the run (support/run_log.h) naming the entry, where it
// went and why. Reads only the project files and tests whether data files exist; a project file
// that does not exist contributes nothing. Leaves the extension table at the last copy's kind.
std::vector<Placement> PlanPlacements(const std::vector<ProjectCopy>& vCopies);

// The placements SaveDesignerFile follows (set by the run before the copies, empty otherwise).
inline std::vector<Placement> gPlacements;

// The folder gPlacements gives the entry on line lLine of sProjectFile, "" for beside the project file.
std::string PlacedFolder(const std::string& sProjectFile, size_t lLine);

}  // namespace MCopyDesignerFiles
