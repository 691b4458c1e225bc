// entry/Connect.cpp
#include "entry/Connect.h"

#include "platform/fs/file_system.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalVars.h"
#include "support/MResource.h"
#include "support/MResourceTable.h"
#include "support/box_hints.h"
#include "support/stop_request.h"
#include "wizard/FCentral.h"
#include "wizard/wizard_calls.h"

Connect::Connect() = default;
Connect::~Connect() = default;

std::string Connect::ConvertClientServerToSingle(std::string sClientName, std::string sServerName) {
    MGlobalVars::gsConvertResult = "";
    MGlobalVars::glConvertOutcome = 1;
    MGlobalVars::gsReportPath.clear();
    MGlobalVars::gsReportFacts.reset();
    MGlobalVars::gbReportJsonWritten = false;
    support::ClearStopRequest();
    bool bEnded = support::ErrorTrap(support::Trap::kConvertClientServerToSingle, false, [&] {
        mfrmCentral = std::make_unique<FCentral>();
        if (IsOK(sClientName, sServerName)) platform::ui::Current().ShowModal(*mfrmCentral);
        return true;
    });
    mfrmCentral.reset();
    // After an unexpected error the call hands back nothing, whatever the run had left.
    if (!bEnded) {
        MGlobalVars::gsConvertResult = "";
        MGlobalVars::glConvertOutcome = 1;
    }
    return MGlobalVars::gsConvertResult;
}

bool Connect::IsOK(std::string sClientName, std::string sServerName) {
    return support::ErrorTrap(support::Trap::kIsOK, false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        // Each box says below its message why the project was not found, and where it was looked up.
        auto fnInformation = [](int32_t lId, const std::string& sName) {
            platform::ui::Current().MsgBoxWithHint(MResource::GetMessage(lId),
                                                   support::ProjectNotFoundHint(sName), platform::ui::kOkOnly,
                                                   "Information");
        };
        // The messages below must show their texts even before any wizard started in this process.
        MResourceTable::FillMessageTable();
        std::string sClientPath = wizard_calls::ReadMachineText(
            std::string(wizard_calls::kProjectsKey) + "\\" + sClientName, "Path", "");
        if (sClientPath.empty() || !fs.FileExists(sClientPath + "\\" + sClientName + ".ovs")) {
            fnInformation(513, sClientName);
            return false;
        }
        // The first access to the wizard: its start-up runs here.
        mfrmCentral->EnsureLoaded();
        mfrmCentral->txtClientPath.SetText(sClientPath);
        mfrmCentral->txtClientName.SetText(sClientName);
        std::string sServerPath = wizard_calls::ReadMachineText(
            std::string(wizard_calls::kProjectsKey) + "\\" + sServerName, "Path", "");
        if (sServerPath.empty() || !fs.FileExists(sServerPath + "\\" + sServerName + ".ovs")) {
            fnInformation(514, sServerName);
            return false;
        }
        mfrmCentral->txtServerPath.SetText(sServerPath);
        mfrmCentral->txtServerName.SetText(sServerName);
        return true;
    });
}
