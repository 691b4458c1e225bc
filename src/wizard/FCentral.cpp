// wizard/FCentral.cpp
// Layout, start-up, cancel and closing of the wizard.
#include "wizard/FCentral.h"

#include "platform/text/case.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalVars.h"
#include "support/MResource.h"
#include "support/MResourceTable.h"
#include "wizard/wizard_calls.h"

using platform::ui::Line;

FCentral::FCentral() : Form("FCentral") {
    Layout();
    cmdCancel.on_click = [this] { cmdCancel_Click(); };
    cmdClientDirectory.on_click = [this] { cmdClientDirectory_Click(); };
    cmdConvert.on_click = [this] { cmdConvert_Click(); };
}

// The design of the dialog: positions in twips relative to each control's container, design
// captions, and the Tags that name the message each caption is localised from.
void FCentral::Layout() {
    SetCaption("Client to Single");
    SetTag("0");
    SetClientSize(9585, 5610);
    platform::ui::Frame& fra = fraStep(0);
    fra.Place(nullptr, 0, 60, 9555, 4875);
    fra.SetCaption("Allgemein");
    // The step frame is a plain container: its caption would sit under the instruction line.
    fra.border = false;
    imgStep(0).Place(&fra, 120, 120, 1890, 4710);
    imgStep(0).picture = "imgStep";

    struct LabelDesign {
        platform::ui::Label* label;
        int32_t left, top, width, height;
        const char* caption;
        const char* tag;
    };
    const LabelDesign kLabels[] = {
        {&lblStep(0), 2220, 90, 7155, 195,
         "Wählen Sie bitte den Namen und das Verzeichnis für das neue OrvellaStudio-Projekt.", "1"},
        {&lbl(5), 2280, 450, 930, 195, "Client-Projekt", "2"},
        {&lbl(0), 2220, 735, 1095, 195, "Name", "3"},
        {&lbl(1), 2220, 1095, 1095, 195, "Verzeichnis", "4"},
        {&lbl(6), 2280, 1620, 1005, 195, "Server-Projekt", "5"},
        {&lbl(2), 2220, 1935, 1095, 195, "&Name", "6"},
        {&lbl(3), 2220, 2295, 1095, 195, "&Verzeichnis", "7"},
        {&lbl(8), 2220, 2820, 975, 195, "Single-Projekt", "8"},
        {&lbl(4), 2280, 3105, 1095, 195, "&Name", "9"},
        {&lbl(7), 2280, 3495, 1095, 195, "&Verzeichnis", "10"},
        {&lbl(9), 2220, 3990, 960, 195, "Informationen", "11"},
        {&lblInfo, 3420, 4290, 5655, 215, "Info", ""},
    };
    for (const LabelDesign& d : kLabels) {
        d.label->Place(&fra, d.left, d.top, d.width, d.height);
        d.label->SetCaption(d.caption);
        d.label->SetTag(d.tag);
    }

    struct BoxDesign {
        platform::ui::TextBox* box;
        int32_t left, top;
        bool locked;
        int16_t tab_index;
    };
    // clang-format off
    const BoxDesign kBoxes[] = {
        {&txtClientName, 3360, 690, true, 0},   {&txtClientPath, 3360, 1080, true, 1},
        {&txtServerName, 3360, 1890, true, 2},  {&txtServerPath, 3360, 2280, true, 3},
        {&txtSingleName, 3420, 3060, false, 4}, {&txtSinglePath, 3420, 3450, false, 5},
    };
    // clang-format on
    for (const BoxDesign& d : kBoxes) {
        d.box->Place(&fra, d.left, d.top, 5655, 300);
        d.box->SetLocked(d.locked);
        d.box->SetTabIndex(d.tab_index);
    }
    cmdClientDirectory.Place(&fra, 9165, 3480, 330, 300);
    cmdClientDirectory.picture = "cmdClientDirectory";
    cmdClientDirectory.SetTabIndex(6);
    cmdConvert.Place(nullptr, 8130, 5160, 1395, 375);
    cmdConvert.SetCaption("Konvertieren");
    cmdConvert.SetTag("52");
    cmdConvert.SetTabIndex(7);
    cmdCancel.Place(nullptr, 6630, 5160, 1395, 375);
    cmdCancel.SetCaption("Abbrechen");
    cmdCancel.SetTag("51");
    cmdCancel.SetTabIndex(8);

    lblInfo.SetTabIndex(9);
    pgs.Place(&fra, 3420, 4650, 5655, 165);
    pgs.SetMin(0);
    pgs.SetMax(1);
    // The option frame covers the status area until the run hides it.
    Frame1.Place(&fra, 2100, 3930, 7305, 885);
    Frame1.SetCaption("wenn gleiche Daten vorhanden");
    optClient.Place(&Frame1, 240, 400, 3000, 250);
    optClient.SetCaption("Client Daten erhalten");
    optClient.SetTabIndex(10);
    optServer.Place(&Frame1, 4080, 400, 3000, 250);
    optServer.SetCaption("Server Daten erhalten");
    optServer.SetTabIndex(11);
    optClient.SetValue(true);

    // Etched separators: a shadow line with a highlight line one pixel below it through the middle of
    // each group heading, and one shadow line across the dialog above the buttons.
    struct LineDesign {
        int16_t index;
        int32_t y;
        Line::Colour colour;
    };
    const LineDesign kLines[] = {
        {0, 540, Line::Colour::kButtonShadow},  {1, 555, Line::Colour::kButtonHighlight},
        {2, 1710, Line::Colour::kButtonShadow}, {3, 1725, Line::Colour::kButtonHighlight},
        {6, 2910, Line::Colour::kButtonShadow}, {5, 2925, Line::Colour::kButtonHighlight},
        {7, 4080, Line::Colour::kButtonShadow}, {8, 4095, Line::Colour::kButtonHighlight},
    };
    for (const LineDesign& d : kLines) {
        lin(d.index).Place(&fra, 0, 0, 0, 0);
        lin(d.index).Set(2130, d.y, 9435, d.y, d.colour);
    }
    lin(4).Place(nullptr, 0, 0, 0, 0);
    lin(4).Set(0, 5040, 9585, 5040, Line::Colour::kButtonShadow);
}

void FCentral::Form_Load() { InitMe(); }

bool FCentral::InitMe() {
    return support::ErrorTrap(support::Trap::kInitMe, false, [&] {
        std::string sLCID = wizard_calls::ReadMachineText(wizard_calls::kBaseKey, "LCID", "FEHLER");
        // The locale id also picks the message column: German (and anything unknown) the German texts.
        MResource::SelectLanguage(
            platform::text::EqualsCaseBlind(sLCID, "FEHLER") ? 1031 : wizard_calls::CLng(sLCID));
        MResourceTable::FillMessageTable();
        MResource::LocalizeForm(*this);
        return true;
    });
}

void FCentral::CloseMe() { Unload(); }

void FCentral::cmdCancel_Click() { CloseMe(); }

void FCentral::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
    // The run holds the dialog: closing it now would tear the form down under the run.
    if (mbRunning && unload_mode == platform::ui::kFormControlMenu) cancel = 1;
}
