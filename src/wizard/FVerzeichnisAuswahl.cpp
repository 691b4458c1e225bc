// wizard/FVerzeichnisAuswahl.cpp
#include "wizard/FVerzeichnisAuswahl.h"

#include <memory>

#include "platform/fs/file_system.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalFuntions.h"
#include "support/MGlobalVars.h"
#include "support/MResource.h"
#include "wizard/wizard_calls.h"

namespace {

// Runs a modal folder picker whose result travels through the global gsSelectedPath. The
// constructor lays out the controls and wires their events. Loading then walks the lists to the
// stored start directory. After that, a drive change moves the directory list, and keys or clicks
// in that list feed the path field. OK and Cancel read only the field, not the lists, write the
// global and hide the form. The single instance is created on first use and lives in a
// function-local static.
std::unique_ptr<FVerzeichnisAuswahl>& Held() {
    static std::unique_ptr<FVerzeichnisAuswahl> frm;
    return frm;
}

}  // namespace

// Builds the form on demand, so the first call after ResetInstance returns a different object and
// references taken earlier no longer hold.
FVerzeichnisAuswahl& FVerzeichnisAuswahl::Instance() {
    if (!Held()) Held() = std::make_unique<FVerzeichnisAuswahl>();
    return *Held();
}

void FVerzeichnisAuswahl::ResetInstance() { Held().reset(); }

FVerzeichnisAuswahl::FVerzeichnisAuswahl() : Form("FVerzeichnisAuswahl") {
    SetCaption("Verzeichnis auswählen");
    SetTag("100");
    SetClientSize(6105, 3825);
    struct Design {
        platform::ui::Control* control;
        int32_t left, top, width, height;
        const char* caption;
        const char* tag;
    };
    // Row order is also tab order: lblLaufwerk gets 0, drvAuswahl 1, and so on to cmdAbbrechen
    // with 6. A null caption leaves the control's caption untouched.
    const Design kDesign[] = {
        {&lblLaufwerk, 210, 90, 3345, 255, "Laufwerk", "101"},
        {&drvAuswahl, 150, 330, 5835, 315, nullptr, ""},
        {&lblVerzeichnis, 210, 810, 3225, 255, "Verzeichnis", "102"},
        {&dirAuswahl, 150, 1050, 5835, 1665, nullptr, ""},
        {&txtPfad, 120, 2910, 5865, 315, nullptr, ""},
        {&cmdOK, 3360, 3360, 1275, 375, "OK", "104"},
        {&cmdAbbrechen, 4740, 3360, 1275, 375, "Abbrechen", "103"},
    };
    int16_t lTab = 0;
    for (const Design& d : kDesign) {
        d.control->Place(nullptr, d.left, d.top, d.width, d.height);
        if (d.caption != nullptr) d.control->SetCaption(d.caption);
        d.control->SetTag(d.tag);
        d.control->SetTabIndex(lTab++);
    }
    cmdOK.SetDefault(true);
    cmdAbbrechen.SetCancel(true);
    drvAuswahl.on_change = [this] { drvAuswahl_Change(); };
    dirAuswahl.on_key_down = [this](int16_t& k, int16_t s) { dirAuswahl_KeyDown(k, s); };
    dirAuswahl.on_key_up = [this](int16_t& k, int16_t s) { dirAuswahl_KeyUp(k, s); };
    dirAuswahl.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
        dirAuswahl_MouseDown(b, s, x, y);
    };
    cmdOK.on_click = [this] { cmdOK_Click(); };
    cmdAbbrechen.on_click = [this] { cmdAbbrechen_Click(); };
}

// Every step that fails is skipped: a start directory that is missing or unreachable leaves the lists
// on the deepest directory along it that exists, or where they stood.
void FVerzeichnisAuswahl::Form_Load() {
    using MGlobalVars::gsSelectedPath;
    // Before the start directory is applied, the lists stand where the platform puts them: the
    // process's current drive and directory.
    drvAuswahl.StartAtCurrentDrive();
    dirAuswahl.StartAtCurrentDirectory();
    support::ResumeNext([&] {
        // "FEHLER" doubles as the default for a missing value, so without a stored path
        // gsSelectedPath keeps what it held before.
        if (wizard_calls::ReadUserText(wizard_calls::kBaseKey, "DefaultProjectsPath", "FEHLER") != "FEHLER")
            gsSelectedPath =
                wizard_calls::ReadUserText(wizard_calls::kBaseKey, "DefaultProjectsPath", "FEHLER");
    });
    support::ResumeNext([&] { drvAuswahl.SetDrive(gsSelectedPath); });
    // The added backslash makes the loop below reach the last folder too: "C:\Daten\Neu\" yields
    // "C:", "C:\Daten" and "C:\Daten\Neu" in turn.
    support::ResumeNext([&] { gsSelectedPath += "\\"; });
    for (size_t n = 0; n < gsSelectedPath.size(); ++n) {
        if (gsSelectedPath[n] == '\\')
            support::ResumeNext([&] { dirAuswahl.SetPath(gsSelectedPath.substr(0, n)); });
    }
    // Shows where the list really ended up, which may be above the requested directory.
    support::ResumeNext([&] { txtPfad.SetText(dirAuswahl.Path()); });
}

void FVerzeichnisAuswahl::Form_Activate() { MResource::LocalizeForm(*this); }

void FVerzeichnisAuswahl::drvAuswahl_Change() {
    std::string sDrive = drvAuswahl.Drive();
    size_t lColon = sDrive.find(':');
    if (lColon != std::string::npos) sDrive = sDrive.substr(0, lColon + 1);
    if (platform::fs::FileSystem::Instance().DriveExists(sDrive)) {
        dirAuswahl.SetPath(drvAuswahl.Drive());
        // The path line shows where the list now stands: OK takes the new drive's directory, not the
        // one left on the other drive.
        txtPfad.SetText(dirAuswahl.Path());
    } else {
        // No retry and no other change: the list stays where it was until a ready drive is chosen.
        platform::ui::Current().MsgBox(MResource::GetMessage(806, {jet::dao::Variant(drvAuswahl.Drive())}) +
                                           "\r" + MResource::GetMessage(807),
                                       platform::ui::kOkOnly, "");
    }
}

// Right opens the selected entry and Left steps outward; both hand KeyCode back as 0, while other
// keys pass through unchanged.
void FVerzeichnisAuswahl::dirAuswahl_KeyDown(int16_t& KeyCode, int16_t Shift) {
    (void)Shift;
    if (KeyCode == platform::ui::kKeyRight) {
        dirAuswahl.SetPath(dirAuswahl.List(dirAuswahl.ListIndex()));
        KeyCode = 0;
    } else if (KeyCode == platform::ui::kKeyLeft) {
        std::string sSelected = dirAuswahl.List(dirAuswahl.ListIndex());
        // A plain character-code comparison: a subdirectory's path extends the current one.
        if (sSelected > dirAuswahl.Path()) {
            // With a subdirectory selected, the first Left only moves the selection to the current
            // directory, index -1; the next one goes up.
            dirAuswahl.SetListIndex(-1);
        } else if (sSelected != dirAuswahl.Path()) {
            // An entry sorting before the current path is one of its ancestors, so it is opened
            // directly.
            dirAuswahl.SetPath(sSelected);
        } else if (dirAuswahl.ListIndex() - 1 >= -1 - dirAuswahl.AncestorCount()) {
            // Up one level, then select the directory just left. At a drive's root there is no
            // level above, and the list stays as it is.
            dirAuswahl.SetPath(dirAuswahl.List(static_cast<int16_t>(dirAuswahl.ListIndex() - 1)));
            // Subdirectories are numbered from 0, ancestors lie below -1. In "C:\A\B" with two
            // ancestors, -2 is "C:\A"; once that is open, this search finds "C:\A\B" among its
            // children.
            for (int16_t i = 0; i < dirAuswahl.ListCount(); ++i) {
                if (dirAuswahl.List(i) == sSelected) {
                    dirAuswahl.SetListIndex(i);
                    break;
                }
            }
        }
        KeyCode = 0;
    }
    platform::ui::Current().DoEvents();
}

void FVerzeichnisAuswahl::dirAuswahl_KeyUp(int16_t& KeyCode, int16_t Shift) {
    (void)KeyCode;
    (void)Shift;
    // Filling the field on release picks up the selection after the key press has moved it.
    txtPfad.SetText(dirAuswahl.List(dirAuswahl.ListIndex()));
}

void FVerzeichnisAuswahl::dirAuswahl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    (void)Button;
    (void)Shift;
    (void)X;
    (void)Y;
    // Read before SetPath, which changes the list that the index refers to.
    std::string sSelected = dirAuswahl.List(dirAuswahl.ListIndex());
    dirAuswahl.SetPath(sSelected);
    txtPfad.SetText(sSelected);
}

void FVerzeichnisAuswahl::cmdOK_Click() {
    MGlobalVars::gsSelectedPath = txtPfad.Text();
    // If the directory cannot be created, the dialog stays open with the typed text still in the
    // field.
    if (MGlobalFuntions::CreatePath(txtPfad.Text())) {
        MGlobalVars::gsSelectedPath = txtPfad.Text();
        Hide();
    }
}

void FVerzeichnisAuswahl::cmdAbbrechen_Click() {
    // The browse button's handler takes an empty path as no choice and leaves the project fields
    // alone.
    MGlobalVars::gsSelectedPath = "";
    Hide();
}
