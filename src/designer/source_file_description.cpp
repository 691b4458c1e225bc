// MCopyDesignerFiles::GetSourceFileDescription: one source-file entry of a project being copied.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "designer/MCopyDesignerFiles.h"
#include "designer/MGlobalFuntions.h"
#include "designer/description_edit.h"
#include "designer/designer_text.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"
#include "support/run_counts.h"
#include "support/run_log.h"
#include "support/trap_titles.h"

namespace MCopyDesignerFiles {

namespace {

using Role = std::string ExtensionTable::*;

// What an entry of one key names, how the new project file lists it and which edits its first file
// gets. Written extensions come from the extension table (an entry FSTART.FRM is listed as FSTART.frm);
// related documents and resource files keep their own.
struct EntryKind {
    const char* sKey;
    bool bNamed;               // "Name; path": Module and Class
    bool bOwnExtension;        // RelatedDoc and ResFile32
    bool bQuoted;              // ResFile32: the path stands in double quotes
    std::vector<Role> vRoles;  // the files copied, the first one is the file the edits run on
    bool bStartFormEdit;
    bool bControlPrefixEdit;
};

const std::vector<EntryKind>& EntryKinds() {
    static const std::vector<EntryKind> kKinds = {
        {"Form", false, false, false, {&ExtensionTable::sForm, &ExtensionTable::sFormData}, true, true},
        {"Module", true, false, false, {&ExtensionTable::sModule}, false, false},
        {"Class", true, false, false, {&ExtensionTable::sClass}, false, false},
        {"UserControl",
         false,
         false,
         false,
         {&ExtensionTable::sUserControl, &ExtensionTable::sUserControlData},
         false,
         true},
        {"PropertyPage",
         false,
         false,
         false,
         {&ExtensionTable::sPropertyPage, &ExtensionTable::sPropertyPageData},
         false,
         true},
        {"UserDocument",
         false,
         false,
         false,
         {&ExtensionTable::sUserDocument, &ExtensionTable::sUserDocumentData},
         false,
         true},
        {"Designer",
         false,
         false,
         false,
         {&ExtensionTable::sDesigner, &ExtensionTable::sDesignerData, &ExtensionTable::sDesignerCache},
         false,
         false},
        {"RelatedDoc", false, true, false, {}, false, false},
        {"ResFile32", false, true, true, {}, false, false},
    };
    return kKinds;
}

// Forms with these base names carry the project's name in a "ProjectName" line of their description.
bool IsStartForm(const std::string& sBaseName) {
    return IsSameText(sBaseName, "Start") || IsSameText(sBaseName, "FStart") || IsSameText(sBaseName, "FX");
}

// "/" separates components on the platform as "\" does; both count, so a base name never holds one.
size_t LastSeparator(const std::string& sPath) { return sPath.find_last_of("\\/"); }

// The parts of an entry value that the copy needs. A value without them is an invalid argument.
struct EntryParts {
    std::string sName;       // Module and Class: the text before the first ";", as written
    std::string sBaseName;   // the file name without its last extension
    std::string sExtension;  // "." and the text after the last "." (RelatedDoc, ResFile32)
    std::string sDirectory;  // where the entry's files lie
};

EntryParts SplitValue(const EntryKind& kind, const std::string& sValue, const std::string& sSourcePath) {
    EntryParts parts;
    std::string sPath = sValue;
    if (kind.bQuoted) {
        if (sPath.size() < 2) throw platform::Error::InvalidArgument();
        sPath = sPath.substr(1, sPath.size() - 2);
    }
    if (kind.bNamed) {
        size_t lFirst = sValue.find(';');
        if (lFirst == std::string::npos) throw platform::Error::InvalidArgument();
        parts.sName = sValue.substr(0, lFirst);
        sPath = TrimBlanks(sValue.substr(sValue.rfind(';') + 1));
    }
    size_t lSeparator = LastSeparator(sPath);
    std::string sFileName = lSeparator == std::string::npos ? sPath : sPath.substr(lSeparator + 1);
    size_t lDot = sFileName.rfind('.');
    if (lDot == std::string::npos) throw platform::Error::InvalidArgument();
    parts.sBaseName = sFileName.substr(0, lDot);
    parts.sExtension = sFileName.substr(lDot);

    if (lSeparator == std::string::npos) {
        parts.sDirectory = sSourcePath;
    } else {
        std::string sDirectory = sPath.substr(0, lSeparator);
        bool bRooted = !sPath.empty() && (sPath[0] == '\\' || sPath[0] == '/');
        bool bNetwork = sPath.size() > 1 && bRooted && (sPath[1] == '\\' || sPath[1] == '/');
        bool bDrive = sPath.size() > 1 && sPath[1] == ':';
        if (bDrive || bNetwork) {
            parts.sDirectory = sDirectory;
        } else if (bRooted) {
            // A path from the root of the current drive: the project's drive, where the environment
            // opened the project.
            parts.sDirectory = platform::fs::FileSystem::GetDriveName(sSourcePath) + sDirectory;
        } else {
            parts.sDirectory = sSourcePath + "\\" + sDirectory;
        }
    }
    return parts;
}

// The extensions of the entry's files, its own file's first.
std::vector<std::string> ExtensionsOf(const EntryKind& kind, const EntryParts& parts) {
    std::vector<std::string> vExtensions;
    if (kind.bOwnExtension) {
        vExtensions.push_back(parts.sExtension);
    } else {
        for (Role role : kind.vRoles) vExtensions.push_back(gExtensionTable.*role);
    }
    return vExtensions;
}

using MGlobalFuntions::DescriptionEdit;

// The edits that move a file of this kind and base name to the new project name, in their order.
std::vector<DescriptionEdit> EditsFor(const EntryKind& kind, const std::string& sBaseName) {
    std::vector<DescriptionEdit> vEdits;
    // A start form names its project in a "ProjectName" line of its description.
    if (kind.bStartFormEdit && IsStartForm(sBaseName)) {
        vEdits.push_back({"ProjectName", true, "\"" + gsSourceName + "\"", "\"" + gsTargetName + "\""});
    }
    // Controls whose class comes from the project itself are declared "Begin <project>.<class>".
    if (kind.bControlPrefixEdit) {
        vEdits.push_back({"", false, "   Begin " + gsSourceName + ".", "   Begin " + gsTargetName + "."});
    }
    return vEdits;
}

// Copies sSource onto sTarget, edited: the same bytes as a copy followed by ReplaceInFile with each
// edit, written once. The copy takes the source's attributes, writable.
void CopyEdited(const std::string& sSource, const std::string& sTarget,
                const std::vector<DescriptionEdit>& vEdits) {
    auto& fso = platform::fs::FileSystem::Instance();
    // Kept from form to form: the copy of hundreds of forms asks the heap for no new text each time.
    thread_local std::string sText;
    MGlobalFuntions::EditDescriptionText(fso.ReadBytes(sSource), vEdits, sText);
    int32_t lAttributes = fso.GetAttributes(sSource) & ~platform::fs::kReadOnly;
    fso.WriteBytes(sTarget, sText);
    fso.SetAttributes(sTarget, lAttributes);
}

}  // namespace

std::optional<EntryFiles> DescribeEntry(const std::string& sLine, const std::string& sSourcePath) {
    size_t lEquals = sLine.find('=');
    if (lEquals == std::string::npos) return std::nullopt;
    const std::string sKey = sLine.substr(0, lEquals);  // untrimmed, as SaveDesignerFile reads it
    for (const EntryKind& kind : EntryKinds()) {
        if (!IsSameText(sKey, kind.sKey)) continue;
        EntryParts parts;
        try {
            parts = SplitValue(kind, TrimBlanks(sLine.substr(lEquals + 1)), sSourcePath);
        } catch (const platform::Error&) {
            return std::nullopt;  // the copy reports such an entry when it reaches it
        }
        EntryFiles files;
        files.sFolder = parts.sDirectory;
        for (const std::string& sExtension : ExtensionsOf(kind, parts)) {
            files.vSources.push_back(parts.sDirectory + "\\" + parts.sBaseName + sExtension);
            files.vNames.push_back(parts.sBaseName + sExtension);
        }
        // A folder below the project's own keeps its place below the target; one beside or above it
        // (a "..", a drive, a share, a root) has no place there.
        const std::string sPrefix = sSourcePath + "\\";
        if (parts.sDirectory.size() > sPrefix.size() &&
            parts.sDirectory.compare(0, sPrefix.size(), sPrefix) == 0) {
            std::string sBelow = parts.sDirectory.substr(sPrefix.size());
            bool bPlain = true;
            size_t lStart = 0;
            while (bPlain) {
                size_t lEnd = sBelow.find_first_of("\\/", lStart);
                std::string sPart =
                    sBelow.substr(lStart, lEnd == std::string::npos ? std::string::npos : lEnd - lStart);
                bPlain =
                    !sPart.empty() && sPart != "." && sPart != ".." && sPart.find(':') == std::string::npos;
                if (lEnd == std::string::npos) break;
                lStart = lEnd + 1;
            }
            if (bPlain) {
                std::replace(sBelow.begin(), sBelow.end(), '/', '\\');
                files.sSubFolder = sBelow;
            }
        }
        return files;
    }
    return std::nullopt;
}

bool GetSourceFileDescription(std::string sLine, std::string sSourcePath, std::string sTargetPath,
                              std::string& sEntry, std::string sFolder) {
    constexpr support::TrapOptions kThreeBlanksSilentOn70{.lBlanks = 3, .bSilentOn70 = true};
    return support::ErrorTrap(support::Trap::kGetSourceFileDescription, false, kThreeBlanksSilentOn70, [&] {
        auto& fso = platform::fs::FileSystem::Instance();
        size_t lEquals = sLine.find('=');
        if (lEquals == std::string::npos) throw platform::Error::InvalidArgument();
        std::string sKey = TrimBlanks(sLine.substr(0, lEquals));
        std::string sValue = TrimBlanks(sLine.substr(lEquals + 1));
        const EntryKind* pKind = nullptr;
        for (const EntryKind& kind : EntryKinds()) {
            if (IsSameText(sKey, kind.sKey)) pKind = &kind;
        }
        if (pKind == nullptr) throw platform::Error::InvalidArgument();

        EntryParts parts = SplitValue(*pKind, sValue, sSourcePath);
        const std::vector<std::string> vExtensions = ExtensionsOf(*pKind, parts);

        // An entry placed in a folder below the target is listed with that folder.
        const std::string sPlaced = sFolder.empty() ? "" : sFolder + "\\";
        if (!sFolder.empty()) sTargetPath += "\\" + sFolder;
        std::string sListed = sPlaced + parts.sBaseName + vExtensions.front();
        if (pKind->bNamed) sListed = parts.sName + "; " + sListed;
        if (pKind->bQuoted) sListed = "\"" + sListed + "\"";
        sEntry = std::string(pKind->sKey) + "=" + sListed;

        if (!sFolder.empty() && !fso.FolderExists(sTargetPath)) CreateFolderChain(sTargetPath);

        // A missing source is passed over; each file of the entry is looked for on its own.
        std::vector<DescriptionEdit> vEdits = EditsFor(*pKind, parts.sBaseName);
        bool bEdited = false;
        for (size_t i = 0; i < vExtensions.size(); ++i) {
            std::string sSource = parts.sDirectory + "\\" + parts.sBaseName + vExtensions[i];
            std::string sTarget = sTargetPath + "\\" + parts.sBaseName + vExtensions[i];
            if (!fso.FileExists(sSource)) {
                // Data files are optional (a form without pictures has no .frx); the entry's own file is not.
                if (i == 0)
                    support::NoteWarning(support::TitleOf(support::Trap::kGetSourceFileDescription),
                                         "Quelldatei fehlt", sSource);
                continue;
            }
            MGlobalFuntions::SchreibschutzAufheben(sTarget);
            // The first file is copied and edited in one write: half the writes of a copy followed by
            // a rewrite, with the same result.
            if (i == 0 && !vEdits.empty()) {
                CopyEdited(sSource, sTarget, vEdits);
                bEdited = true;
            } else {
                fso.CopyFile(sSource, sTarget, true);
            }
            support::CountEntry("Designer-Dateien", support::Change::kAdded, sSource);
        }

        // Without a source, a file of that name already in the target directory belongs to the new
        // project now and is edited where it lies.
        if (!bEdited) {
            std::string sFirstTarget = sTargetPath + "\\" + parts.sBaseName + vExtensions.front();
            for (const DescriptionEdit& edit : vEdits) {
                MGlobalFuntions::ReplaceInFile(sFirstTarget, edit.sKey, edit.bOnce, edit.sFind,
                                               edit.sReplace);
            }
        }
        return true;
    });
}

std::vector<std::string> ProjectFolders(const std::string& sSourcePath, const std::string& sSourceName) {
    auto& fso = platform::fs::FileSystem::Instance();
    std::vector<std::string> vFolders{sSourcePath};
    const std::string sProjectFile = sSourcePath + "\\" + sSourceName + ".vbp";
    if (!fso.FileExists(sProjectFile)) return vFolders;
    for (const std::string& sRaw : fso.ReadLines(sProjectFile)) {
        // An entry that lacks a part is reported by the copy when it reaches it.
        std::optional<EntryFiles> files = DescribeEntry(platform::fs::Cp1252ToUtf8(sRaw), sSourcePath);
        if (!files) continue;
        bool bKnown = false;
        for (const std::string& s : vFolders) bKnown = bKnown || IsSameText(s, files->sFolder);
        if (!bKnown) vFolders.push_back(files->sFolder);
    }
    return vFolders;
}

}  // namespace MCopyDesignerFiles
