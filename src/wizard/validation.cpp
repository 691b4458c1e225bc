// wizard/validation.cpp
// IsOK: the checks of the single project's entries and of the installation, run before the start
// button's conversion. The first failure ends the checks with its message, mostly with the focus put
// back into the field at fault. Check 5 creates the single project's directory as a side effect.
#include <filesystem>

#include "platform/fs/file_system.h"
#include "platform/text/case.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalFuntions.h"
#include "support/MResource.h"
#include "wizard/FCentral.h"
#include "wizard/wizard_calls.h"

namespace {

void Information(int32_t lId) {
    platform::ui::Current().MsgBox(MResource::GetMessage(lId), platform::ui::kOkOnly, "Information");
}

// Two directory texts naming the same directory: compared on the host, where drive mappings and
// letter case are resolved, else as texts without regard to case.
bool SameFolder(const std::string& sA, const std::string& sB) {
    auto& fs = platform::fs::FileSystem::Instance();
    auto sHostA = fs.ToHost(sA);
    auto sHostB = fs.ToHost(sB);
    if (sHostA && sHostB && fs.FolderExists(sA) && fs.FolderExists(sB)) {
        std::error_code ec;
        return std::filesystem::equivalent(*sHostA, *sHostB, ec);
    }
    std::string a = sA, b = sB;
    while (!a.empty() && a.back() == '\\') a.pop_back();
    while (!b.empty() && b.back() == '\\') b.pop_back();
    return platform::text::EqualsCaseBlind(a, b);
}

}  // namespace

bool FCentral::IsOK() {
    return support::ErrorTrap("IsOK", false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        // A field is empty only when it holds no character at all: blanks count.
        if (txtSinglePath.Text().empty()) {
            Information(500);
            txtSinglePath.SetFocus();
            return false;
        }
        if (txtSingleName.Text().empty()) {
            Information(501);
            txtSingleName.SetFocus();
            return false;
        }
        if (!MGlobalFuntions::CheckPathString(txtSinglePath.Text(), 502)) {
            txtSinglePath.SetFocus();
            return false;
        }
        if (!MGlobalFuntions::CheckNameString(txtSingleName.Text(), 503)) {
            txtSingleName.SetFocus();
            return false;
        }
        if (!MGlobalFuntions::CreatePath(txtSinglePath.Text())) return false;
        // The run copies the client's designer files into the single directory and the server's into
        // its OVFormula folder: either being a source directory would overwrite the source project
        // with the other half's files, or copy files onto themselves.
        if (SameFolder(txtSinglePath.Text(), txtClientPath.Text()) ||
            SameFolder(txtSinglePath.Text(), txtServerPath.Text()) ||
            SameFolder(txtSinglePath.Text() + "\\OVFormula", txtClientPath.Text()) ||
            SameFolder(txtSinglePath.Text() + "\\OVFormula", txtServerPath.Text())) {
            Information(810);
            txtSinglePath.SetFocus();
            return false;
        }
        // Subdirectories count as much as files: the copy could overwrite either.
        std::string sPath = txtSinglePath.Text();
        if (!fs.SubFolders(sPath).empty() || !fs.Files(sPath).empty()) {
            if (platform::ui::Current().MsgBox(MResource::GetMessage(506), platform::ui::kOkCancel,
                                               "Question") != platform::ui::kOk)
                return false;
        }
        if (platform::text::EqualsCaseBlind(txtSingleName.Text(), txtServerName.Text()) ||
            platform::text::EqualsCaseBlind(txtSingleName.Text(), txtClientName.Text())) {
            Information(507);
            txtSingleName.SetFocus();
            return false;
        }
        std::string sInstall = wizard_calls::ReadMachineText(wizard_calls::kBaseKey, "Path", "");
        if (sInstall.empty()) {
            Information(508);
            return false;
        }
        const struct {
            const char* sSub;
            int32_t lId;
        } kInstallation[] = {
            {"", 509},
            {"\\Templates", 510},
            {"\\Templates\\Projects", 511},
            {"\\Templates\\Projects\\Single2", 512},
        };
        for (const auto& c : kInstallation) {
            if (!fs.FolderExists(sInstall + c.sSub)) {
                Information(c.lId);
                return false;
            }
        }
        return true;
    });
}
