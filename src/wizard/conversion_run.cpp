// wizard/conversion_run.cpp
// The conversion run, inside the start button's click handler: lock the dialog, copy the designer
// projects and write the group project, build the single database from the server's and merge the
// client's data into it, register the project, unlock, report the duration and close.
// Stages report their own failures and the run goes on; the run counts those reports so that its
// final status and its result tell the truth.
#include "database/MAccessDatabase.h"
#include "designer/MCopyDesignerFiles.h"
#include "designer/MGlobalFuntions.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalVars.h"
#include "support/MLaufzeitAnzeige.h"
#include "support/MResource.h"
#include "wizard/FCentral.h"
#include "wizard/wizard_calls.h"

namespace {

constexpr int kLockYields = 8;

void Yield(int lTimes) {
    for (int i = 0; i < lTimes; ++i) platform::ui::Current().DoEvents();
}

// The controls that could start a second action while the run holds the dialog.
void EnableStarters(FCentral& frm, bool bEnabled) {
    for (platform::ui::Control* c : std::initializer_list<platform::ui::Control*>{
             &frm.cmdCancel, &frm.cmdClientDirectory, &frm.cmdConvert, &frm.txtSingleName,
             &frm.txtSinglePath})
        c->SetEnabled(bEnabled);
}

}  // namespace

void FCentral::cmdConvert_Click() {
    if (!IsOK()) return;
    double dStart = platform::clock::Timer();
    mlErrorsAtStart = support::ErrorCount();
    mbRegistered = false;
    // Whatever happens below, the dialog does not stay closed to its close box.
    struct RunEnd {
        bool& bRunning;
        ~RunEnd() { bRunning = false; }
    } runEnd{mbRunning};
    BeginConvert();
    Convert();
    EndConvert();
    // Timer restarts at midnight; a run across it would otherwise report a negative duration.
    float fElapsed = static_cast<float>(platform::clock::Timer() - dStart);
    if (fElapsed < 0) fElapsed += 86400.0f;
    std::string sDuration = platform::clock::Format(fElapsed, "0.0");
    platform::ui::Current().MsgBox(MResource::GetMessage(1001, {jet::dao::Variant(sDuration)}),
                                   platform::ui::kOkOnly, "Info");
    // The project exists for the development environment only once it is registered.
    MGlobalVars::gsConvertResult = mbRegistered ? txtSingleName.Text() : "";
    CloseMe();
}

void FCentral::BeginConvert() {
    mbRunning = true;
    Yield(kLockYields);
    Frame1.SetVisible(false);
    Yield(kLockYields);
    platform::ui::Current().SetMousePointer(platform::ui::kHourglass);
    EnableStarters(*this, false);
}

void FCentral::EndConvert() {
    Yield(kLockYields);
    bool bClean = support::ErrorCount() == mlErrorsAtStart;
    MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(bClean ? 2000 : 2012), "");
    Yield(kLockYields);
    EnableStarters(*this, true);
    platform::ui::Current().SetMousePointer(platform::ui::kDefault);
    mbRunning = false;
}

bool FCentral::Convert() {
    return support::ErrorTrap("Convert", false, [&] {
        MakeDesigner();
        MakeDataBase();
        return true;
    });
}

bool FCentral::MakeDesigner() {
    return support::ErrorTrap("MakeDesigner", false, [&] {
        mdicDesignerProjects.RemoveAll();
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2001), "");
        // The server's designer project becomes the formula project, with the single project as parent.
        MCopyDesignerFiles::SaveDesignerFile(
            txtServerPath.Text(), txtServerName.Text(), txtSinglePath.Text() + "\\OVFormula",
            txtSingleName.Text() + " Formula", 1, "", "", txtSingleName.Text());
        mdicDesignerProjects.Add(1, "OVFormula\\" + txtSingleName.Text() + " Formula");
        MLaufzeitAnzeige::StepDone(*this, false);
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2002), "");
        MCopyDesignerFiles::SaveDesignerFile(txtClientPath.Text(), txtClientName.Text(), txtSinglePath.Text(),
                                             txtSingleName.Text(), 1, "", "", "");
        mdicDesignerProjects.Add(0, txtSingleName.Text());
        MLaufzeitAnzeige::StepDone(*this, false);
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2003), "");
        MGlobalFuntions::CreateGroupProject(txtSinglePath.Text(), txtSingleName.Text(), mdicDesignerProjects);
        MLaufzeitAnzeige::StepDone(*this, false);
        return true;
    });
}

bool FCentral::MakeDataBase() {
    return support::ErrorTrap("MakeDataBase", false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        std::string sTarget = txtSinglePath.Text() + "\\" + txtSingleName.Text() + ".ovs";
        // No force: a read-only database left in the target is not replaced behind the user's back.
        if (fs.FileExists(sTarget)) fs.DeleteFile(sTarget, false);
        fs.CopyFile(txtServerPath.Text() + "\\" + txtServerName.Text() + ".ovs", sTarget, true);
        MAccessDatabase::CopyClientDatabaseData(
            *this, txtSinglePath.Text(), txtSingleName.Text(), txtClientPath.Text(), txtClientName.Text(),
            txtServerPath.Text(), txtServerName.Text(), optClient.Value());
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2011), "");
        WriteServerRegistry();
        return true;
    });
}

bool FCentral::WriteServerRegistry() {
    return support::ErrorTrap("WriteServerRegistry", false, {.lBlanks = 3}, [&] {
        std::string sKey = std::string(wizard_calls::kProjectsKey) + "\\" + txtSingleName.Text();
        wizard_calls::WriteMachineValue(sKey, "LastTimeChange", platform::clock::Now());
        wizard_calls::WriteMachineValue(sKey, "Path", txtSinglePath.Text());
        wizard_calls::WriteMachineValue(sKey, "ProjectType", "Single");
        wizard_calls::WriteMachineValue(sKey, "OrvellaVersion", "4.0");
        mbRegistered = true;
        return true;
    });
}
