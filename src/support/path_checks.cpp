#include <vector>

#include "platform/fs/file_system.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalFuntions.h"
#include "support/MResource.h"
#include "support/box_hints.h"

namespace MGlobalFuntions {

namespace {

std::vector<std::string> SplitAtBackslash(const std::string& sText) {
    std::vector<std::string> vParts;
    size_t lStart = 0;
    for (;;) {
        size_t lPos = sText.find('\\', lStart);
        vParts.push_back(sText.substr(lStart, lPos == std::string::npos ? std::string::npos : lPos - lStart));
        if (lPos == std::string::npos) return vParts;
        lStart = lPos + 1;
    }
}

// The characters a path part must not hold, and how the message lists them: between two carriage
// returns, each preceded by two blanks (the first by one), one blank after the last.
constexpr const char* kPathForbidden = "|?:/\"*><";
const std::string kPathList = "\r >  <  \"  ?  :  *  /  \\  | \r";
constexpr const char* kNameForbidden = "?|/\\ \"*<>";
const std::string kNameList = "| ? / \\ \" * < >";

void ShowInformation(int32_t lMsgId, const std::string& sParam, const platform::ui::BoxHint& hint = {}) {
    platform::ui::Current().MsgBoxWithHint(MResource::GetMessage(lMsgId, {sParam}), hint,
                                           platform::ui::kOkOnly, "Information");
}

void ShowWithoutTitle(int32_t lMsgId, const std::string& sParam) {
    platform::ui::Current().MsgBox(MResource::GetMessage(lMsgId, {sParam}), platform::ui::kOkOnly);
}

}  // namespace

bool CheckPathString(const std::string& sPath, int32_t lMsgId) {
    return support::ErrorTrap(support::Trap::kCheckPathString, false, [&] {
        std::vector<std::string> vParts = SplitAtBackslash(sPath);
        size_t lFirst = vParts.size() == 1 ? 0 : 1;
        for (size_t i = lFirst; i < vParts.size(); ++i) {
            if (vParts[i].find_first_of(kPathForbidden) != std::string::npos) {
                // A path written with slashes is the common cause: say so.
                ShowInformation(lMsgId, kPathList,
                                sPath.find('/') != std::string::npos ? support::SlashInPathHint()
                                                                     : platform::ui::BoxHint{});
                return false;
            }
        }
        return true;
    });
}

bool CheckNameString(const std::string& sName, int32_t lMsgId) {
    return support::ErrorTrap(support::Trap::kCheckNameString, false, [&] {
        if (sName.find_first_of(kNameForbidden) != std::string::npos) {
            ShowInformation(
                lMsgId, kNameList,
                sName.find(' ') != std::string::npos ? support::BlankInNameHint() : platform::ui::BoxHint{});
            return false;
        }
        return true;
    });
}

bool CreatePath(const std::string& sPath) {
    return support::ErrorTrap(support::Trap::kCreatePath, false, [&] {
        platform::fs::FileSystem& fso = platform::fs::FileSystem::Instance();
        if (fso.FolderExists(sPath)) return true;
        if (sPath.find('\\') == std::string::npos) {
            ShowWithoutTitle(805, sPath);
            return false;
        }
        if (!CheckPathString(sPath, 502)) return false;
        std::vector<std::string> vParts = SplitAtBackslash(sPath);
        if (vParts.size() >= 4 && vParts[0].empty() && vParts[1].empty()) {
            std::string sCurrent = "\\";
            for (size_t i = 2; i < vParts.size(); ++i) {
                sCurrent += "\\" + vParts[i];
                if (i == 3 && !fso.FolderExists(sCurrent)) {
                    ShowWithoutTitle(805, sCurrent);
                    return false;
                }
                if (i > 3 && !fso.FolderExists(sCurrent)) fso.CreateFolder(sCurrent);
            }
            return true;
        }
        if (!fso.DriveExists(vParts[0])) {
            ShowWithoutTitle(809, vParts[0]);
            return false;
        }
        std::string sCurrent = vParts[0];
        for (size_t i = 1; i < vParts.size(); ++i) {
            sCurrent += "\\" + vParts[i];
            if (!fso.FolderExists(sCurrent)) fso.CreateFolder(sCurrent);
        }
        return true;
    });
}

}  // namespace MGlobalFuntions
