// MCopyDesignerFiles::PlanPlacements: no two entries of a conversion land on one file.
#include "designer/entry_placement.h"

#include <map>

#include "designer/MCopyDesignerFiles.h"
#include "platform/fs/file_system.h"
#include "platform/text/case.h"
#include "support/run_log.h"
#include "support/trap_titles.h"

namespace MCopyDesignerFiles {

namespace {

std::string Join(const std::string& sFolder, const std::string& sName) {
    return sFolder.empty() ? sName : sName.empty() ? sFolder : sFolder + "\\" + sName;
}

// A file of the single directory, and who has it: the folded source path of the entry that copies
// there (two entries naming one source file share it), "" for a file the run writes.
struct Holder {
    std::string sSourceKey;
    std::string sWho;
    std::string sShown;  // the target path as first taken, for the report
};

}  // namespace

std::vector<Placement> PlanPlacements(const std::vector<ProjectCopy>& vCopies) {
    auto& fso = platform::fs::FileSystem::Instance();
    std::map<std::string, Holder> mTaken;  // keyed by the folded path relative to the single directory
    for (const ProjectCopy& copy : vCopies) {
        for (const std::string& sName : copy.vRunWritten) {
            const std::string sTarget = Join(copy.sTargetFolder, sName);
            mTaken.emplace(platform::text::FoldCase(sTarget), Holder{"", "Datei der Konvertierung", sTarget});
        }
    }

    std::vector<Placement> vPlacements;
    for (const ProjectCopy& copy : vCopies) {
        FillExtensionTable(copy.lProjectKind);
        const std::string sProjectFile =
            copy.sSourcePath + "\\" + copy.sSourceName + gExtensionTable.sProject;
        if (!fso.FileExists(sProjectFile)) continue;
        const std::vector<std::string> vLines = fso.ReadLines(sProjectFile);
        for (size_t lLine = 0; lLine < vLines.size(); ++lLine) {
            const std::string sLine = platform::fs::Cp1252ToUtf8(vLines[lLine]);
            std::optional<EntryFiles> files = DescribeEntry(sLine, copy.sSourcePath);
            if (!files) continue;
            // The entry's own file is listed whether or not it exists; its data files only count
            // where they exist, as only those are copied.
            std::vector<size_t> vCopied{0};
            for (size_t i = 1; i < files->vSources.size(); ++i) {
                if (fso.FileExists(files->vSources[i])) vCopied.push_back(i);
            }
            // The first holder that another source has of one of the entry's files in sFolder.
            auto fnTakenIn = [&](const std::string& sFolder) -> const Holder* {
                for (size_t i : vCopied) {
                    auto it = mTaken.find(
                        platform::text::FoldCase(Join(copy.sTargetFolder, Join(sFolder, files->vNames[i]))));
                    if (it != mTaken.end() &&
                        it->second.sSourceKey != platform::text::FoldCase(files->vSources[i]))
                        return &it->second;
                }
                return nullptr;
            };
            std::string sFolder;
            const Holder* pTaken = fnTakenIn(sFolder);
            Placement placed;
            if (pTaken != nullptr) {
                placed = Placement{sProjectFile, lLine, sLine, "", pTaken->sShown, pTaken->sWho};
                sFolder = files->sSubFolder;
                if (sFolder.empty() || fnTakenIn(sFolder) != nullptr) {
                    const std::string sBase = platform::fs::FileSystem::GetBaseName(files->vNames[0]);
                    for (int32_t n = 2; sFolder.empty() || fnTakenIn(sFolder) != nullptr; ++n)
                        sFolder = sBase + "_" + std::to_string(n);
                }
                placed.sFolder = sFolder;
            }
            for (size_t i : vCopied) {
                const std::string sTarget = Join(copy.sTargetFolder, Join(sFolder, files->vNames[i]));
                mTaken.emplace(platform::text::FoldCase(sTarget),
                               Holder{platform::text::FoldCase(files->vSources[i]),
                                      copy.sSourcePath + ": " + sLine, sTarget});
            }
            if (pTaken == nullptr) continue;
            support::NoteWarning(support::TitleOf(support::Trap::kSaveDesignerFile),
                                 "Eintrag abgelegt unter " +
                                     Join(copy.sTargetFolder, Join(placed.sFolder, files->vNames[0])) +
                                     ", da " + placed.sTaken + " schon belegt ist (" + placed.sTakenBy + ")",
                                 copy.sSourcePath + ": " + sLine);
            vPlacements.push_back(std::move(placed));
        }
    }
    return vPlacements;
}

std::string PlacedFolder(const std::string& sProjectFile, size_t lLine) {
    for (const Placement& p : gPlacements) {
        if (p.lLine == lLine && p.sProjectFile == sProjectFile) return p.sFolder;
    }
    return "";
}

}  // namespace MCopyDesignerFiles
