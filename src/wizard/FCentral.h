// wizard/FCentral.h
// The conversion wizard: a single-page dialog that shows the client and server projects found by the
// entry, asks for the single project's name and directory and the data-precedence choice, validates
// them, and runs the whole conversion inside its start button's click handler, with its status line
// and progress bar showing each step. The run sorts what its stages report into warnings and
// failures (support/run_log.h): its status line and its end box end with message 2000 for a clean
// run, 2013 for one completed with warnings and 2012 for one that did not complete. Only a run without
// failures registers the project and hands its name back; otherwise the result is "". While the run
// holds the dialog, the dialog refuses its close box.
//
// Bodies: FCentral.cpp (the form: InitMe, CloseMe, Form_Load, Form_QueryUnload, cmdCancel_Click),
// validation.cpp (IsOK, CanConvert), conversion_run.cpp (cmdConvert_Click, Convert, MakeDesigner,
// MakeDataBase, WriteServerRegistry, BeginConvert, EndConvert), folder_choice.cpp (cmdClientDirectory_Click,
// GetFolderName).
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "support/Dictionary.h"
#include "support/conversion_report.h"
#include "support/run_log.h"
#include "support/undo_record.h"
#include "support/unlisted_file.h"

namespace platform::fs {
class StagedFolder;
}  // namespace platform::fs
namespace platform::registry {
class RegistryHold;
}  // namespace platform::registry

class FCentral : public platform::ui::Form {
 public:
    FCentral();

    // Start-up on first use: locale id, message table, captions. True when it reached its end.
    bool InitMe();
    // Unloads the dialog, which ends its modal showing.
    void CloseMe();
    void cmdCancel_Click();
    // The browse button: shows the directory picker and takes its choice into the single fields.
    void cmdClientDirectory_Click();
    // The start button: validates, then runs the conversion and closes the wizard.
    void cmdConvert_Click();
    // "" when sPath does not exist; the last component of sPath when sCurrent is empty and sPath is
    // not a drive's root; otherwise sCurrent.
    std::string GetFolderName(std::string sPath, std::string sCurrent);
    // True while the run holds the dialog.
    bool Running() const { return mbRunning; }

    void Form_Load() override;
    void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;

    // Controls, in the order the dialog collects them.
    platform::ui::ControlArray<platform::ui::Frame> fraStep{*this, "fraStep", 1};
    platform::ui::ControlArray<platform::ui::Image> imgStep{*this, "imgStep", 1};
    platform::ui::ControlArray<platform::ui::Line> lin{*this, "lin", 9};
    platform::ui::ControlArray<platform::ui::Label> lblStep{*this, "lblStep", 1};
    platform::ui::ControlArray<platform::ui::Label> lbl{*this, "lbl", 10};
    platform::ui::TextBox txtClientName{*this, "txtClientName"};
    platform::ui::TextBox txtClientPath{*this, "txtClientPath"};
    platform::ui::TextBox txtServerName{*this, "txtServerName"};
    platform::ui::TextBox txtServerPath{*this, "txtServerPath"};
    platform::ui::TextBox txtSingleName{*this, "txtSingleName"};
    platform::ui::TextBox txtSinglePath{*this, "txtSinglePath"};
    platform::ui::CommandButton cmdClientDirectory{*this, "cmdClientDirectory"};
    platform::ui::Label lblInfo{*this, "lblInfo"};
    platform::ui::ProgressBar pgs{*this, "pgs"};
    platform::ui::Frame Frame1{*this, "Frame1"};
    platform::ui::OptionButton optClient{*this, "optClient"};
    platform::ui::OptionButton optServer{*this, "optServer"};
    platform::ui::CommandButton cmdConvert{*this, "cmdConvert"};
    platform::ui::CommandButton cmdCancel{*this, "cmdCancel"};

 private:
    void Layout();
    bool IsOK();
    // The checks after IsOK's own, before the run writes anything (validation.cpp).
    bool CanConvert();
    // Whether the directory's and the name's characters and the names the run makes from them can be
    // stored by every stage; false after message 540, 541 or 542.
    bool CanStoreSingleTarget();
    bool Convert();
    bool MakeDesigner();
    bool MakeDataBase();
    bool WriteServerRegistry();
    // Takes the settings registry's lock for the registration, before anything is moved in: waits
    // as wizard_calls::RegistryWait says, the wait shown in the status line. False after a reported
    // error (a stop, or the lock not had in time).
    bool HoldRegistry(std::unique_ptr<platform::registry::RegistryHold>& objHold);
    // What an earlier run left: a commit it did not finish (rolled back, or let stand when its
    // registration is there), and the temporary files of writes it did not finish.
    void CleanUpEarlierRuns();
    // After a run that did not complete: the single directory goes again when IsOK made it and it
    // is empty (the folders above it stay: the run's report goes beside it).
    void RemoveFolderMadeForTheRun();
    // Moves the staged project into the single directory, the files it replaces to a backup folder
    // beside it first. False after a reported error.
    bool MoveIntoPlace(platform::fs::StagedFolder& objStaging);
    void BeginConvert();
    void EndConvert(support::Outcome outcome);
    // Writes the conversion report (UTF-8 text with a byte order mark) into the single directory, or
    // beside it for a run that did not complete, as its lines are made, and keeps its path and its
    // facts in MGlobalVars (and the text and JSON themselves when they are small).
    void WriteReport(support::Outcome outcome, const std::string& sStarted, double dSeconds);
    // The four values of the registration with the data they have now (before the run writes them).
    void ReadRegistrationBefore(const std::string& sDate);
    // Before a completed run's report is written: the report, undo record and old key an earlier run
    // left in the directory go to the backup folder (made when the commit made none), and the facts
    // learn where the old key and the undo record go.
    void PrepareUndoFiles(const std::string& sFolder, support::ReportFacts& objFacts);
    // After the report is written: the old key in registry-export syntax and the undo record (sizes
    // and hashes of what the run left). Errors are reported; the run's outcome stays.
    void WriteUndoFiles(const std::string& sFolder, const support::ReportFacts& objFacts);
    // Keeps what a commit wrote, made and kept (mvWrittenFiles, mvMadeFolders, mvKeptFiles).
    void NoteCommitted(const platform::fs::StagedFolder& objStaging);
    // A backup folder beside the single directory that does not exist yet.
    std::string NewBackupFolder() const;
    // The box that ends a run, with the icon of its outcome; where the Ui can open documents it asks
    // whether to open the report.
    void ShowEndBox(const std::string& sBox, support::Outcome outcome);
    // The status text of a run's end state.
    static std::string OutcomeText(support::Outcome outcome);

    // The two designer projects of the single project, keyed 0 (main) and 1 (formula).
    support::Dictionary<int32_t, std::string> mdicDesignerProjects;
    bool mbRunning = false;
    bool mbRegistered = false;
    // Of the last run: the files it replaced in the single directory, and where their old versions are.
    std::vector<std::string> mvOverwritten;
    std::string msBackupFolder;
    // Whether IsOK made the single directory for this run, and the registration's date.
    bool mbMadeFolder = false;
    std::string msRegisteredAt;
    // A move-in undone because the registration failed, and the files it could not put back.
    bool mbMovedBack = false;
    std::vector<std::string> mvNotRestored;
    // The registration as the run found and set it, and what its commit wrote, for the report and the
    // undo record: files relative to the single directory, old versions relative to the backup folder.
    bool mbKeyExisted = false;
    std::vector<support::RegistryChange> mvRegistryChanges;
    std::vector<std::string> mvWrittenFiles, mvKeptFiles, mvMadeFolders;
    // The files the commit wrote, hashed on a thread of their own while the report is written, for
    // the undo record.
    std::future<std::vector<support::FileMark>> mfutWrittenMarks;
    void StartHashingWritten(const std::string& sFolder);
    // The files of the source projects' folders that no entry named, and what became of them.
    std::vector<support::UnlistedFile> mvUnlisted;
    // Lists them (after the stages, while the project is staged) and copies them into the staged
    // project where MGlobalVars::gbCopyUnlisted asks for it and no stage failed.
    void TakeUnlisted(platform::fs::StagedFolder& objStaging);
};
