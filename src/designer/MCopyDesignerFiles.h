// designer/MCopyDesignerFiles.h
// Copying a designer project under a new name. SaveDesignerFile rewrites the project file line by line
// and hands every source-file entry to GetSourceFileDescription, which copies the entry's files into the
// target directory, moves the copied forms to the new project name and returns the entry as the new
// project file lists it: the file name alone, since the files of the new project lie side by side,
// except an entry whose file name another entry has taken (designer/entry_placement.h), which lies
// in a folder of its own and is listed with it.
//
// Paths are Windows paths (UTF-8 text) resolved through platform::fs; the project file's lines are
// bytes in the system's ANSI code page (Windows-1252) and are copied unchanged unless a rule below
// rewrites them. Every line written ends in CR LF.
//
// Bodies: save_designer_file.cpp (SaveDesignerFile, CreateFolderChain), source_file_description.cpp
// (GetSourceFileDescription, DescribeEntry, ProjectFolders).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MCopyDesignerFiles {

// The extensions of one project kind, one per file role (filled by SaveDesignerFile).
struct ExtensionTable {
    std::string sProject;           // ".vbp" / ".ebp"
    std::string sForm;              // ".frm" / ".ebf"
    std::string sFormData;          // ".frx"
    std::string sModule;            // ".bas"
    std::string sClass;             // ".cls"
    std::string sUserControl;       // ".ctl"
    std::string sUserControlData;   // ".ctx"
    std::string sPropertyPage;      // ".pag"
    std::string sPropertyPageData;  // ".pgx"
    std::string sUserDocument;      // ".dob"
    std::string sUserDocumentData;  // ".dox"
    std::string sDesigner;          // ".dsr"
    std::string sDesignerData;      // ".dsx"
    std::string sDesignerCache;     // ".dca"
};

// The copy context: set by SaveDesignerFile at the start of every call, read by
// GetSourceFileDescription during it, and left in place afterwards.
inline std::string gsSourceName;        // the source project's name, as its files refer to it
inline std::string gsTargetName;        // the new project's name, every blank replaced by "_"
inline ExtensionTable gExtensionTable;  // the column of the copy's project kind

// Copies the project sSourcePath\sSourceName.vbp (extension by kind) to sTargetPath\sTargetName.vbp,
// blanks kept in the file name, and every file its entries name into sTargetPath (created when
// missing). Kinds 1 and 2 take ".vbp"/".frm", kind 3 ".ebp"/".ebf"; another kind keeps the previous
// extension table. A non-empty sStandAlone turns "ParentProject" lines into the project's own name
// and appends an "[Orvella4]" section; a non-empty sParentProject turns "ProjectName" into
// "Parentproject=". False, silently, when the source project file does not exist (nothing is
// created); False after an error, reported in the common box (three blanks, "SaveDesignerFile").
bool SaveDesignerFile(std::string sSourcePath, std::string sSourceName, std::string sTargetPath,
                      std::string sTargetName, int32_t lProjectKind, std::string sRemotePath,
                      std::string sStandAlone, std::string sParentProject);

// Handles one entry line (Form, Module, Class, UserControl, PropertyPage, UserDocument, Designer,
// RelatedDoc, ResFile32; key compared without regard to case): sets sEntry to the entry as the new
// project file lists it, copies the entry's files that exist from their directory (relative paths
// against sSourcePath, paths with a drive or a leading backslash as they stand) into sTargetPath
// (read-only targets made writable first), and runs the start-form and control-prefix edits on the
// copied form. sLine and sEntry are UTF-8 text. The base name never holds "\" or "/", so nothing is
// written outside sTargetPath. A non-empty sFolder (a relative folder, see PlanPlacements) puts the
// files into sTargetPath\sFolder instead, created when missing, and the entry names them there.
// True when handled to its end; False after an error: error 70 silently, any other in the common box
// (three blanks, "GetSourceFileDescription").
bool GetSourceFileDescription(std::string sLine, std::string sSourcePath, std::string sTargetPath,
                              std::string& sEntry, std::string sFolder = "");

// The files one entry line of a project in sSourcePath names, as GetSourceFileDescription copies them
// with the current extension table.
struct EntryFiles {
    std::string sFolder;                // the folder they lie in (relative paths against sSourcePath)
    std::vector<std::string> vSources;  // full paths, the entry's own file first, then its data files
    std::vector<std::string> vNames;    // the file name each one gets in the target
    std::string sSubFolder;             // its folder below sSourcePath ("Alt\Sub"), "" for none
};
// nullopt for a line that is no entry (key untrimmed, as SaveDesignerFile reads it) or lacks a part
// the copy needs. Touches no file.
std::optional<EntryFiles> DescribeEntry(const std::string& sLine, const std::string& sSourcePath);

// Creates sFolder and the folders above it that are missing.
void CreateFolderChain(const std::string& sFolder);

// The folders a copy of the project sSourcePath\sSourceName.vbp reads from: sSourcePath and the
// folder of every source-file entry (relative paths against sSourcePath), each once, in the order of
// the entries. Only sSourcePath when the project file does not exist; entries that lack the parts an
// entry needs are passed over. Reads only the project file and reports nothing.
std::vector<std::string> ProjectFolders(const std::string& sSourcePath, const std::string& sSourceName);

// Fills gExtensionTable with the column of lProjectKind (1 or 2, or 3); another kind leaves it as it
// was. The first steps of SaveDesignerFile.
void FillExtensionTable(int32_t lProjectKind);

// Back to the state of a freshly started process (for tests).
void ResetModuleState();

}  // namespace MCopyDesignerFiles
