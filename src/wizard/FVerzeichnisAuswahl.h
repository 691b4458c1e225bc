// wizard/FVerzeichnisAuswahl.h
// The directory picker: a drive list, a directory list that moves like a small tree (arrow keys and
// single clicks), and a path field showing the entry last selected, which the user may also edit.
// OK creates the typed directory when needed and leaves it in gsSelectedPath; Cancel leaves "".
// Either hides the dialog: one instance serves the whole process and keeps its lists and field
// between showings. Closing it by its close box unloads it, so the next showing loads it afresh.
#pragma once

#include <cstdint>

#include "platform/ui/file_lists.h"
#include "platform/ui/form.h"

class FVerzeichnisAuswahl : public platform::ui::Form {
 public:
    FVerzeichnisAuswahl();
    // The process's picker.
    static FVerzeichnisAuswahl& Instance();
    // A fresh picker, as in a new process (for tests).
    static void ResetInstance();

    void Form_Load() override;
    void Form_Activate() override;
    void drvAuswahl_Change();
    void dirAuswahl_KeyDown(int16_t& KeyCode, int16_t Shift);
    void dirAuswahl_KeyUp(int16_t& KeyCode, int16_t Shift);
    void dirAuswahl_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void cmdOK_Click();
    void cmdAbbrechen_Click();

    platform::ui::Label lblLaufwerk{*this, "lblLaufwerk"};
    platform::ui::DriveListBox drvAuswahl{*this, "drvAuswahl"};
    platform::ui::Label lblVerzeichnis{*this, "lblVerzeichnis"};
    platform::ui::DirListBox dirAuswahl{*this, "dirAuswahl"};
    platform::ui::TextBox txtPfad{*this, "txtPfad"};
    platform::ui::CommandButton cmdOK{*this, "cmdOK"};
    platform::ui::CommandButton cmdAbbrechen{*this, "cmdAbbrechen"};
};
