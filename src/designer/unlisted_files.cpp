// MCopyDesignerFiles::FindUnlisted, CopyUnlisted: what the designer copy leaves behind.
#include "designer/unlisted_files.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "designer/MCopyDesignerFiles.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/fs/windows_path.h"
#include "platform/text/case.h"
#include "support/run_log.h"

namespace MCopyDesignerFiles {

namespace {

// A path as it compares: canonical ("." and ".." resolved) and folded, as Windows matches names.
std::string Key(const std::string& sPath) {
    return platform::text::FoldCase(platform::fs::WindowsPath::Parse(sPath).ToString());
}

bool StartsWith(const std::string& s, const std::string& sStart) { return s.rfind(sStart, 0) == 0; }

// The development environment's build outputs and work files: never part of a project's sources.
bool IsBuildOrWorkFile(const std::string& sName) {
    if (StartsWith(sName, "~")) return true;
    const std::string sExtension =
        platform::text::FoldCase(platform::fs::FileSystem::GetExtensionName(sName));
    for (const char* s : {"exe", "dll", "ocx", "vbw", "scc", "log", "bak"}) {
        if (sExtension == s) return true;
    }
    return false;
}

uint64_t SizeOf(const std::string& sPath) {
    std::optional<std::string> sHost = platform::fs::FileSystem::Instance().ToHost(sPath);
    if (!sHost) return 0;
    std::error_code ec;
    const uintmax_t lSize =
        std::filesystem::file_size(std::filesystem::path(std::u8string(sHost->begin(), sHost->end())), ec);
    return ec ? 0 : static_cast<uint64_t>(lSize);
}

// What a folder is on the host, links resolved; its folded path where the host cannot say.
std::string HostIdentity(const std::string& sFolder) {
    std::optional<std::string> sHost = platform::fs::FileSystem::Instance().ToHost(sFolder);
    if (!sHost) return Key(sFolder);
    std::error_code ec;
    const std::filesystem::path canonical =
        std::filesystem::canonical(std::filesystem::path(std::u8string(sHost->begin(), sHost->end())), ec);
    if (ec) return Key(sFolder);
    const std::u8string s = canonical.u8string();
    return std::string(s.begin(), s.end());
}

std::string Join(const std::string& sFolder, const std::string& sName) {
    return sFolder.empty() ? sName : sFolder + "\\" + sName;
}

}  // namespace

std::vector<support::UnlistedFile> FindUnlisted(
    const std::string& sSourcePath, const std::string& sSourceName, int32_t lProjectKind,
    const std::string& sProject, const std::string& sSinglePath, const std::vector<std::string>& vSkipFolders,
    const std::vector<std::pair<std::string, std::string>>& vAlsoRead) {
    auto& fso = platform::fs::FileSystem::Instance();
    FillExtensionTable(lProjectKind);
    std::set<std::string> setNamed;
    std::vector<std::pair<std::string, std::string>> vProjects{{sSourcePath, sSourceName}};
    vProjects.insert(vProjects.end(), vAlsoRead.begin(), vAlsoRead.end());
    for (const auto& [sPath, sName] : vProjects) {
        const std::string sProjectFile = sPath + "\\" + sName + gExtensionTable.sProject;
        setNamed.insert(Key(sProjectFile));
        setNamed.insert(Key(sPath + "\\" + sName + ".ovs"));
        if (!fso.FileExists(sProjectFile)) continue;
        for (const std::string& sRaw : fso.ReadLines(sProjectFile)) {
            std::optional<EntryFiles> files = DescribeEntry(platform::fs::Cp1252ToUtf8(sRaw), sPath);
            if (!files) continue;
            for (const std::string& sSource : files->vSources) setNamed.insert(Key(sSource));
        }
    }
    std::set<std::string> setSkip;
    for (const std::string& s : vSkipFolders) setSkip.insert(Key(s));
    // What the run makes beside the single directory is named after it: ".Anlage.staging-1234",
    // "Anlage.backup-20261224-081530", "Anlage.Konvertierungsbericht.txt".
    const platform::fs::WindowsPath single = platform::fs::WindowsPath::Parse(sSinglePath);
    const std::string sSingleParent =
        single.components.empty() ? ""
                                  : Key(platform::fs::FileSystem::GetParentFolderName(single.ToString()));
    const std::string sSingleLeaf =
        single.components.empty() ? "" : platform::text::FoldCase(single.components.back());
    const auto fnRunSibling = [&](const std::string& sFolder, const std::string& sName) {
        if (sSingleLeaf.empty() || Key(sFolder) != sSingleParent) return false;
        const std::string sFolded = platform::text::FoldCase(sName);
        return sFolded == sSingleLeaf || StartsWith(sFolded, sSingleLeaf + ".") ||
               StartsWith(sFolded, "." + sSingleLeaf + ".");
    };

    std::vector<support::UnlistedFile> vFound;
    // Depth first, with the folder's path relative to the project's beside it.
    std::vector<std::pair<std::string, std::string>> vFolders{{sSourcePath, ""}};
    // A link to a folder above (a symbolic link, a junction) is walked once: the walk ends.
    std::set<std::string> setVisited;
    while (!vFolders.empty()) {
        const auto [sFolder, sRelative] = vFolders.back();
        vFolders.pop_back();
        if (!setVisited.insert(HostIdentity(sFolder)).second) continue;
        for (const std::string& sName : fso.Files(sFolder)) {
            const std::string sPath = sFolder + "\\" + sName;
            if (IsBuildOrWorkFile(sName) || setNamed.count(Key(sPath)) != 0 || fnRunSibling(sFolder, sName))
                continue;
            vFound.push_back({sProject, sPath, Join(sRelative, sName), SizeOf(sPath), "", ""});
        }
        const std::vector<std::string> vSubFolders = fso.SubFolders(sFolder);
        for (auto it = vSubFolders.rbegin(); it != vSubFolders.rend(); ++it) {
            const std::string sPath = sFolder + "\\" + *it;
            if (setSkip.count(Key(sPath)) != 0 || fnRunSibling(sFolder, *it)) continue;
            vFolders.emplace_back(sPath, Join(sRelative, *it));
        }
    }
    return vFound;
}

void CopyUnlisted(std::vector<support::UnlistedFile>& vFiles, const std::string& sSinglePath,
                  const std::vector<std::pair<std::string, std::string>>& vProjectFolders,
                  const std::vector<std::string>& vRunWritten) {
    auto& fso = platform::fs::FileSystem::Instance();
    // Keyed by the folded target; the target as the run writes it, and the source an earlier copy took.
    std::map<std::string, std::string> mWritten;
    for (const std::string& s : vRunWritten) mWritten.emplace(Key(s), s);
    std::map<std::string, std::string> mCopied;
    for (support::UnlistedFile& file : vFiles) {
        std::string sFolder;
        for (const auto& [sProject, sProjectFolder] : vProjectFolders) {
            if (sProject == file.sProject) sFolder = sProjectFolder;
        }
        const std::string sTarget = Join(sFolder, file.sPath);
        if (auto it = mWritten.find(Key(sTarget)); it != mWritten.end()) {
            file.sLeftOut = "die Konvertierung schreibt " + it->second;
            continue;
        }
        if (auto [it, bNew] = mCopied.emplace(Key(sTarget), file.sSource); !bNew) {
            file.sLeftOut = sTarget + " ist schon mit " + it->second + " belegt";
            continue;
        }
        try {
            const std::string sFull = sSinglePath + "\\" + sTarget;
            CreateFolderChain(platform::fs::FileSystem::GetParentFolderName(sFull));
            fso.CopyFile(file.sSource, sFull, false);
            file.sCopiedTo = sTarget;
        } catch (const platform::Error& e) {
            file.sLeftOut = std::to_string(e.number()) + " " + e.description();
            support::NoteWarning("CopyUnlisted", "Datei nicht kopiert: " + file.sLeftOut, file.sSource);
        }
    }
}

}  // namespace MCopyDesignerFiles
