// wizard/folder_choice.cpp
// The browse button: the directory picker's choice goes into the single project's fields, and the
// name is proposed from the directory only when the user has not typed one.
#include "platform/fs/file_system.h"
#include "platform/text/case.h"
#include "platform/ui/ui.h"
#include "support/MGlobalVars.h"
#include "wizard/FCentral.h"
#include "wizard/FVerzeichnisAuswahl.h"

void FCentral::cmdClientDirectory_Click() {
    platform::ui::Current().ShowModal(FVerzeichnisAuswahl::Instance());
    if (MGlobalVars::gsSelectedPath.empty()) return;
    txtSinglePath.SetText(MGlobalVars::gsSelectedPath);
    if (GetFolderName(MGlobalVars::gsSelectedPath, txtSinglePath.Text()).empty()) return;
    txtSingleName.SetText(GetFolderName(MGlobalVars::gsSelectedPath, txtSingleName.Text()));
}

std::string FCentral::GetFolderName(std::string sPath, std::string sCurrent) {
    auto& fs = platform::fs::FileSystem::Instance();
    if (!fs.FolderExists(sPath)) return "";
    if (sCurrent.empty()) {
        // A drive's root ("D:\", "D:", "\\Server\Freigabe") names no project.
        std::string sDrive = platform::fs::FileSystem::GetDriveName(sPath);
        std::string sTrimmed = sPath;
        while (!sTrimmed.empty() && sTrimmed.back() == '\\') sTrimmed.pop_back();
        if (!platform::text::EqualsCaseBlind(sTrimmed, sDrive)) {
            size_t lCut = sPath.find_last_of('\\');
            return lCut == std::string::npos ? sPath : sPath.substr(lCut + 1);
        }
    }
    return sCurrent;
}
