// MGlobalFuntions::CreateGroupProject: the group file that opens the single project's main designer
// project together with its formula project, the main one as the start project.
#include "designer/MGlobalFuntions.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"

namespace MGlobalFuntions {

jet::dao::Variant CreateGroupProject(std::string sPath, std::string sName,
                                     support::Dictionary<int32_t, std::string>& dicProjects) {
    // After an error the result is left as it was before anything was assigned: Empty.
    return support::ErrorTrap(support::Trap::kCreateGroupProject, jet::dao::Variant::Empty(), [&] {
        auto& fso = platform::fs::FileSystem::Instance();
        std::string sFile = sPath + "\\" + sName + ".vbg";
        if (fso.FileExists(sFile)) fso.DeleteFile(sFile, true);
        // The conversion run adds key 1 before key 0: the start project is found by its key, never by
        // the order of insertion.
        std::vector<std::string> vLines{"VBGROUP 5.0"};
        for (int32_t lKey = 0; lKey < dicProjects.Count(); ++lKey) {
            std::string sItem = platform::fs::Utf8ToCp1252(dicProjects.at(lKey));
            vLines.push_back((lKey == 0 ? "StartupProject=" : "Project=") + sItem + ".vbp");
        }
        fso.WriteLines(sFile, vLines);
        return jet::dao::Variant(true);
    });
}

}  // namespace MGlobalFuntions
