// MCopyDesignerFiles::SaveDesignerFile: the project file copied line by line under the new name.
#include <vector>

#include "designer/MCopyDesignerFiles.h"
#include "designer/designer_text.h"
#include "designer/entry_placement.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"
#include "support/run_log.h"
#include "support/stop_request.h"
#include "support/trap_titles.h"

namespace MCopyDesignerFiles {

void CreateFolderChain(const std::string& sFolder) {
    auto& fso = platform::fs::FileSystem::Instance();
    std::vector<std::string> vMissing;
    for (std::string sPath = sFolder; !sPath.empty() && !fso.FolderExists(sPath);
         sPath = platform::fs::FileSystem::GetParentFolderName(sPath)) {
        if (!vMissing.empty() && vMissing.back() == sPath) break;  // a drive root that does not exist
        vMissing.push_back(sPath);
    }
    for (auto it = vMissing.rbegin(); it != vMissing.rend(); ++it) fso.CreateFolder(*it);
}

namespace {

bool IsEntryKey(const std::string& sKey) {
    for (const char* sEntryKey : {"Form", "Module", "Class", "UserControl", "PropertyPage", "UserDocument",
                                  "Designer", "RelatedDoc", "ResFile32"}) {
        if (IsSameText(sKey, sEntryKey)) return true;
    }
    return false;
}

}  // namespace

void FillExtensionTable(int32_t lProjectKind) {
    if (lProjectKind != 1 && lProjectKind != 2 && lProjectKind != 3) return;
    bool bKind3 = lProjectKind == 3;
    gExtensionTable = ExtensionTable{bKind3 ? ".ebp" : ".vbp",
                                     bKind3 ? ".ebf" : ".frm",
                                     ".frx",
                                     ".bas",
                                     ".cls",
                                     ".ctl",
                                     ".ctx",
                                     ".pag",
                                     ".pgx",
                                     ".dob",
                                     ".dox",
                                     ".dsr",
                                     ".dsx",
                                     ".dca"};
}

bool SaveDesignerFile(std::string sSourcePath, std::string sSourceName, std::string sTargetPath,
                      std::string sTargetName, int32_t lProjectKind, std::string sRemotePath,
                      std::string sStandAlone, std::string sParentProject) {
    return support::ErrorTrap(support::Trap::kSaveDesignerFile, false, {.lBlanks = 3}, [&] {
        auto& fso = platform::fs::FileSystem::Instance();
        gsSourceName = sSourceName;
        gsTargetName = sTargetName;
        FillExtensionTable(lProjectKind);

        std::string sSourceFile = sSourcePath + "\\" + sSourceName + gExtensionTable.sProject;
        if (!fso.FileExists(sSourceFile)) {
            // Silent to the user, as ever; but a group project naming a project that is not there is
            // no finished conversion.
            support::NoteFailure(support::TitleOf(support::Trap::kSaveDesignerFile), "Projektdatei fehlt",
                                 sSourceFile);
            return false;
        }
        if (!fso.FolderExists(sTargetPath)) CreateFolderChain(sTargetPath);

        // The file name keeps the blanks of the new name; every line that names the project uses "_".
        std::string sTargetFile = sTargetPath + "\\" + sTargetName + gExtensionTable.sProject;
        // The source is read whole before the target is created, so a target that is the source
        // itself cannot be emptied before it was read.
        std::vector<std::string> vSource = fso.ReadLines(sSourceFile);
        fso.WriteLines(sTargetFile, {});
        gsTargetName = ReplaceAll(gsTargetName, " ", "_");
        // The lines are the file's Windows-1252 bytes; the names go in in that code page too.
        const std::string sT = platform::fs::Utf8ToCp1252(gsTargetName);
        const std::string sParent = platform::fs::Utf8ToCp1252(sParentProject);
        const std::string sRemote = platform::fs::Utf8ToCp1252(sRemotePath);

        std::vector<std::string> vTarget;
        vTarget.reserve(vSource.size() + 2);
        for (size_t lLine = 0; lLine < vSource.size(); ++lLine) {
            const std::string& sLine = vSource[lLine];
            size_t lEquals = sLine.find('=');
            if (lEquals == std::string::npos) {
                vTarget.push_back(IsSameText(sLine, "[Orvella]") ? "[Orvella4]" : sLine);
                continue;
            }
            // Untrimmed: "Name =" is no Name line.
            std::string sKey = sLine.substr(0, lEquals);
            if (IsEntryKey(sKey)) {
                support::StopPoint();  // between files: a stop asked for ends the copy here
                // An entry whose handling failed before it was described stays as it stood.
                std::string sEntry = platform::fs::Cp1252ToUtf8(sLine);
                support::ScopedSubject subject(sSourcePath + ": " + sEntry);
                GetSourceFileDescription(platform::fs::Cp1252ToUtf8(sLine), sSourcePath, sTargetPath, sEntry,
                                         PlacedFolder(sSourceFile, lLine));
                vTarget.push_back(platform::fs::Utf8ToCp1252(sEntry));
            } else if (IsSameText(sKey, "Name")) {
                vTarget.push_back("Name=\"" + sT + "\"");
            } else if (IsSameText(sKey, "Title")) {
                vTarget.push_back("Title=\"" + sT + "\"");
            } else if (IsSameText(sKey, "ProjectName")) {
                vTarget.push_back(sParent.empty() ? "ProjectName=" + sT : "Parentproject=" + sParent);
            } else if (IsSameText(sKey, "ExeName32")) {
                if (lProjectKind == 1 || lProjectKind == 2) vTarget.push_back("ExeName32=\"" + sT + ".exe\"");
                if (lProjectKind == 3) vTarget.push_back("ExeName32=\"" + sT + ".vb\"");
            } else if (IsSameText(sKey, "RemotePath")) {
                bool bVariable = !sT.empty() && sT.front() == '%' && sT.back() == '%';
                vTarget.push_back(bVariable ? "RemotePath=\\%RemotePath%\\" + sT + ".vb"
                                            : "RemotePath=" + sRemote + "\\" + sT + ".vb");
            } else if (IsSameText(sKey, "project")) {
                vTarget.push_back("ProjectName=" + sT);
            } else if (IsSameText(sKey, "ParentProject")) {
                vTarget.push_back(sStandAlone.empty() ? sLine : "ProjectName=" + sT);
            } else {
                vTarget.push_back(sLine);
            }
        }
        if (!sStandAlone.empty()) {
            vTarget.push_back("[Orvella4]");
            vTarget.push_back("ProjectName=" + sT);
        }
        fso.WriteLines(sTargetFile, vTarget);
        return true;
    });
}

void ResetModuleState() {
    gsSourceName.clear();
    gsTargetName.clear();
    gExtensionTable = ExtensionTable{};
    gPlacements.clear();
}

}  // namespace MCopyDesignerFiles
