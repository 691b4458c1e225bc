// wizard/validation.cpp
// IsOK: the checks of the single project's entries and of the installation, run before the start
// button's conversion. The first failure ends the checks with its message, mostly with the focus put
// back into the field at fault. Check 5 creates the single project's directory as a side effect.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "database/MAccessDatabase.h"
#include "designer/MCopyDesignerFiles.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/text/case.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalFuntions.h"
#include "support/MGlobalVars.h"
#include "support/MResource.h"
#include "support/box_hints.h"
#include "support/single_target.h"
#include "wizard/FCentral.h"
#include "wizard/wizard_calls.h"

namespace {

// A box of a failed check: the message, and below it the cause and its fix where there is one to give.
void Information(int32_t lId, const std::vector<jet::dao::Variant>& vParams = {},
                 const platform::ui::BoxHint& hint = {}) {
    platform::ui::Current().MsgBoxWithHint(MResource::GetMessage(lId, vParams), hint, platform::ui::kOkOnly,
                                           "Information");
}

// A directory given with its drive ("C:\...") or its share ("\\server\share..."). A relative text
// would be taken against whatever the current directory is, and the database layer would not find
// the single database there at all.
bool IsFullPath(const std::string& sPath) {
    bool bDrive = sPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(sPath[0])) &&
                  sPath[1] == ':' && sPath[2] == '\\';
    return bDrive || sPath.rfind("\\\\", 0) == 0;
}

// What Windows refuses in a file name beyond the characters the name check looks for: a colon
// (a stream name), control characters, a trailing dot or blank, and the device names.
bool IsWindowsFileName(const std::string& sName) {
    for (char ch : sName) {
        if (ch == ':' || static_cast<unsigned char>(ch) < 32) return false;
    }
    if (sName.back() == '.' || sName.back() == ' ') return false;
    std::string sStem = sName.substr(0, sName.find('.'));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* sDevice : kDevices) {
        if (platform::text::EqualsCaseBlind(sStem, sDevice)) return false;
    }
    if (sStem.size() == 4 && std::isdigit(static_cast<unsigned char>(sStem[3])) && sStem[3] != '0' &&
        (platform::text::EqualsCaseBlind(sStem.substr(0, 3), "COM") ||
         platform::text::EqualsCaseBlind(sStem.substr(0, 3), "LPT")))
        return false;
    return true;
}

// The first folder name of a full path that Windows cannot hold (a device name, a trailing dot or
// blank, a control character or a colon past the drive), or "" when there is none. The drive or the
// share is not a folder name; "." and ".." step through the path and are no names either.
std::string RefusedFolderName(const std::string& sPath) {
    size_t lStart = 3;                  // after "C:\"
    if (sPath.rfind("\\\\", 0) == 0) {  // after "\\server\share\"
        const size_t lServerEnd = sPath.find('\\', 2);
        const size_t lShareEnd =
            lServerEnd == std::string::npos ? std::string::npos : sPath.find('\\', lServerEnd + 1);
        if (lShareEnd == std::string::npos) return "";
        lStart = lShareEnd + 1;
    }
    while (lStart < sPath.size()) {
        size_t lEnd = sPath.find('\\', lStart);
        if (lEnd == std::string::npos) lEnd = sPath.size();
        const std::string sPart = sPath.substr(lStart, lEnd - lStart);
        if (!sPart.empty() && sPart != "." && sPart != ".." && !IsWindowsFileName(sPart)) return sPart;
        lStart = lEnd + 1;
    }
    return "";
}

// Whether a file can be made in the directory: one is made and removed again (the probe is the one
// thing a check writes, and it does not stay).
bool CanWriteIn(std::string sFolder) {
    auto& fs = platform::fs::FileSystem::Instance();
    // A directory a check finds missing is made below the nearest one that is there.
    while (!fs.FolderExists(sFolder) && !platform::fs::FileSystem::GetParentFolderName(sFolder).empty() &&
           platform::fs::FileSystem::GetParentFolderName(sFolder) != sFolder)
        sFolder = platform::fs::FileSystem::GetParentFolderName(sFolder);
    const std::string sProbe = sFolder + "\\" + platform::fs::FileSystem::GetTempName();
    try {
        fs.WriteLines(sProbe, {});
        fs.DeleteFile(sProbe, true);
        return true;
    } catch (const platform::Error&) {
        return false;
    }
}

// Whether the registry's store file can be written: an existing one is opened for appending (which
// changes nothing), a missing one needs the nearest existing folder above it to be writable.
bool CanWriteStore(const std::string& sStore) {
    namespace sfs = std::filesystem;
    std::error_code ec;
    if (sfs::exists(sStore, ec)) return static_cast<bool>(std::ofstream(sStore, std::ios::app));
    sfs::path folder = sfs::path(sStore).parent_path();
    while (!folder.empty() && !sfs::exists(folder, ec)) folder = folder.parent_path();
    if (folder.empty()) folder = ".";
    const sfs::path probe = folder / (".ovs-probe-" + platform::fs::FileSystem::GetTempName());
    bool bMade = static_cast<bool>(std::ofstream(probe));
    sfs::remove(probe, ec);
    return bMade;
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
    return support::ErrorTrap(support::Trap::kIsOK, false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        mbMadeFolder = false;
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
        // "." and ".." are stepped through first: the directory checked, created and registered is
        // the one the text names, with no folder made on the way.
        txtSinglePath.SetText(support::ResolveDots(txtSinglePath.Text()));
        if (!MGlobalFuntions::CheckPathString(txtSinglePath.Text(), 502)) {
            txtSinglePath.SetFocus();
            return false;
        }
        if (!MGlobalFuntions::CheckNameString(txtSingleName.Text(), 503)) {
            txtSingleName.SetFocus();
            return false;
        }
        if (!IsFullPath(txtSinglePath.Text())) {
            Information(530, {jet::dao::Variant(txtSinglePath.Text())});
            txtSinglePath.SetFocus();
            return false;
        }
        // The run builds beside the directory and backs up beside it: a drive or a share has no beside.
        if (support::IsVolumeRoot(txtSinglePath.Text())) {
            Information(539, {jet::dao::Variant(txtSinglePath.Text())}, support::WholeDriveHint());
            txtSinglePath.SetFocus();
            return false;
        }
        if (const std::string sRefused = RefusedFolderName(txtSinglePath.Text()); !sRefused.empty()) {
            Information(538, {jet::dao::Variant(txtSinglePath.Text()), jet::dao::Variant(sRefused)});
            txtSinglePath.SetFocus();
            return false;
        }
        if (!IsWindowsFileName(txtSingleName.Text())) {
            Information(531, {jet::dao::Variant(txtSingleName.Text())});
            txtSingleName.SetFocus();
            return false;
        }
        if (!CanStoreSingleTarget()) return false;
        // A check creates nothing: a directory that is not there yet is one the run would create.
        if (MGlobalVars::gbCheckOnly) {
            if (!fs.FolderExists(txtSinglePath.Text()) &&
                !fs.DriveExists(fs.GetDriveName(txtSinglePath.Text()))) {
                const std::string sDrive = fs.GetDriveName(txtSinglePath.Text());
                platform::ui::Current().MsgBoxWithHint(
                    MResource::GetMessage(809, {jet::dao::Variant(sDrive)}),
                    support::UnmappedDriveHint(sDrive), platform::ui::kOkOnly);
                return false;
            }
        } else {
            // A directory made here for the run goes again when the run does not complete.
            mbMadeFolder = !fs.FolderExists(txtSinglePath.Text());
            if (!MGlobalFuntions::CreatePath(txtSinglePath.Text())) return false;
        }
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
        // Nor may it be a folder the copy reads from through an entry (a shared "..\Gemeinsam"):
        // the copied forms would be edited in place.
        for (const auto& [sPath, sName] : {std::pair{txtClientPath.Text(), txtClientName.Text()},
                                           std::pair{txtServerPath.Text(), txtServerName.Text()}}) {
            for (const std::string& sFolder : MCopyDesignerFiles::ProjectFolders(sPath, sName)) {
                if (SameFolder(txtSinglePath.Text(), sFolder) ||
                    SameFolder(txtSinglePath.Text() + "\\OVFormula", sFolder)) {
                    Information(532, {jet::dao::Variant(txtSinglePath.Text()), jet::dao::Variant(sFolder)});
                    txtSinglePath.SetFocus();
                    return false;
                }
            }
        }
        // Subdirectories count as much as files: the copy could overwrite either.
        std::string sPath = txtSinglePath.Text();
        // A check overwrites nothing; its report lists what the run would replace.
        if (!MGlobalVars::gbCheckOnly && fs.FolderExists(sPath) &&
            (!fs.SubFolders(sPath).empty() || !fs.Files(sPath).empty())) {
            // The question names what is there and where replaced files go; it carries the product's title.
            const std::string sQuestion = MResource::GetMessage(506) + "\r" +
                                          support::OverwriteDetails(sPath, support::FolderEntries(sPath));
            if (platform::ui::Current().MsgBox(sQuestion, platform::ui::kOkCancel + platform::ui::kQuestion,
                                               MResource::GetMessage(0)) != platform::ui::kOk)
                return false;
        }
        if (platform::text::EqualsCaseBlind(txtSingleName.Text(), txtServerName.Text()) ||
            platform::text::EqualsCaseBlind(txtSingleName.Text(), txtClientName.Text())) {
            Information(507);
            txtSingleName.SetFocus();
            return false;
        }
        std::string sInstall = wizard_calls::ReadMachineText(wizard_calls::kBaseKey, "Path", "");
        // Each failure below says which key and value it read and which folder it looked for.
        if (sInstall.empty()) {
            platform::ui::Current().MsgBoxWithHint(MResource::GetMessage(508),
                                                   support::InstallationHint(sInstall), platform::ui::kOkOnly,
                                                   "Information");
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
                platform::ui::Current().MsgBoxWithHint(MResource::GetMessage(c.lId),
                                                       support::InstallationHint(sInstall),
                                                       platform::ui::kOkOnly, "Information");
                return false;
            }
        }
        // A run refused by the checks below did not start: the directory made for it goes again.
        if (CanConvert()) return true;
        RemoveFolderMadeForTheRun();
        return false;
    });
}

bool FCentral::CanConvert() {
    auto& fs = platform::fs::FileSystem::Instance();
    // Everything the run needs is looked at before it writes anything: both designer projects,
    // both databases read through, the single directory and the registry writable, and the single
    // name free for this project.
    for (const auto& [sPath, sName] : {std::pair{txtClientPath.Text(), txtClientName.Text()},
                                       std::pair{txtServerPath.Text(), txtServerName.Text()}}) {
        const std::string sProject = sPath + "\\" + sName + ".vbp";
        if (!fs.FileExists(sProject)) {
            Information(533, {jet::dao::Variant(sProject)});
            return false;
        }
    }
    // Both databases are read through at once, the server's on a thread of its own; the client's
    // problem is still the one shown first.
    const std::string sServerPath = txtServerPath.Text(), sServerName = txtServerName.Text();
    std::future<std::string> futServer = std::async(
        std::launch::async, [&] { return MAccessDatabase::CheckProjectDatabase(sServerPath, sServerName); });
    const std::string sClientProblem =
        MAccessDatabase::CheckProjectDatabase(txtClientPath.Text(), txtClientName.Text());
    const std::string sServerProblem = futServer.get();
    for (const auto& [sPath, sName, sProblem] :
         {std::tuple{txtClientPath.Text(), txtClientName.Text(), sClientProblem},
          std::tuple{sServerPath, sServerName, sServerProblem}}) {
        if (!sProblem.empty()) {
            Information(534, {jet::dao::Variant(sPath + "\\" + sName + ".ovs"), jet::dao::Variant(sProblem)});
            return false;
        }
    }
    if (!CanWriteIn(txtSinglePath.Text())) {
        Information(535, {jet::dao::Variant(txtSinglePath.Text())});
        return false;
    }
    // A store file is probed on the disk; the system registry by opening the project list for writing.
    const std::string sStore = MGlobalVars::gSettingsRegistry.StorePath();
    const bool bWritable = sStore.empty()
                               ? MGlobalVars::gSettingsRegistry.GetRegistry().CanWrite(
                                     platform::registry::kHKeyLocalMachine, wizard_calls::kProjectsKey)
                               : CanWriteStore(sStore);
    if (!bWritable) {
        Information(536, {jet::dao::Variant(MGlobalVars::gSettingsRegistry.StoreName())});
        return false;
    }
    // Registering would repoint another project's entry to this directory.
    const std::string sRegistered = wizard_calls::ReadMachineText(
        std::string(wizard_calls::kProjectsKey) + "\\" + txtSingleName.Text(), "Path", "");
    if (!sRegistered.empty() && !SameFolder(sRegistered, txtSinglePath.Text())) {
        if (platform::ui::Current().MsgBox(
                MResource::GetMessage(
                    537, {jet::dao::Variant(txtSingleName.Text()), jet::dao::Variant(sRegistered)}),
                platform::ui::kOkCancel, "Question") != platform::ui::kOk) {
            txtSingleName.SetFocus();
            return false;
        }
    }
    return true;
}

bool FCentral::CanStoreSingleTarget() {
    // Every character must survive the stages that store it: the database keys the directory and
    // the name, the designer files hold the name in their code page.
    for (const auto& [pField, lId, bDesigner] :
         {std::tuple{&txtSinglePath, 540, false}, std::tuple{&txtSingleName, 541, true}}) {
        const support::RefusedCharacter refused = support::FirstRefusedCharacter(pField->Text(), bDesigner);
        if (!refused.sShown.empty()) {
            Information(lId,
                        {jet::dao::Variant(pField->Text()), jet::dao::Variant(refused.sShown),
                         jet::dao::Variant(MResource::GetMessage(refused.lReason))},
                        bDesigner && refused.lReason == support::kDesignerCodePage
                            ? support::DesignerCodePageHint()
                            : support::BeyondUnicodePlaneHint());
            pField->SetFocus();
            return false;
        }
    }
    const support::LongestName longest = support::LongestMadeName(txtSinglePath.Text(), txtSingleName.Text());
    if (longest.lLength > support::kMaxNameLength) {
        Information(
            542,
            {jet::dao::Variant(longest.sName), jet::dao::Variant(static_cast<int32_t>(longest.lLength)),
             jet::dao::Variant(static_cast<int32_t>(support::kMaxNameLength))},
            support::NameTooLongHint());
        // The formula project's file is the name's; every other one the directory's.
        (longest.sName == txtSingleName.Text() + " Formula.vbp" ? txtSingleName : txtSinglePath).SetFocus();
        return false;
    }
    return true;
}
