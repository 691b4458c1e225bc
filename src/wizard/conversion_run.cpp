// wizard/conversion_run.cpp
// The conversion run, inside the start button's click handler: lock the dialog, copy the designer
// projects and write the group project, build the single database from the server's and merge the
// client's data into it, all in a staging folder; move the project into its directory (files it
// replaces saved to a backup folder first), register it, unlock, report the duration and close.
// Stages report their own failures and the run goes on; the run log sorts those reports into
// warnings (an entry left out) and failures, and the run ends in one of three states: clean,
// completed with warnings, or not completed. Only a run without failures registers the project and
// hands its name back.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "database/MAccessDatabase.h"
#include "designer/MCopyDesignerFiles.h"
#include "designer/MGlobalFuntions.h"
#include "designer/entry_placement.h"
#include "designer/unlisted_files.h"
#include "platform/clock/clock.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/fs/leftovers.h"
#include "platform/fs/staged_folder.h"
#include "platform/fs/windows_path.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/settings_registry.h"
#include "platform/text/case.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalVars.h"
#include "support/MLaufzeitAnzeige.h"
#include "support/MResource.h"
#include "support/conversion_report.h"
#include "support/run_counts.h"
#include "support/run_log.h"
#include "support/run_progress.h"
#include "support/stop_request.h"
#include "support/trap_titles.h"
#include "support/undo_record.h"
#include "wizard/FCentral.h"
#include "wizard/wizard_calls.h"

namespace {

constexpr int kLockYields = 8;

// The host folder a check builds its project in.
std::string CheckFolder() {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = ".";
    return (tmp / ("ovs-check-" + std::to_string(platform::clock::Timer()).substr(0, 5) + "-" +
                   platform::fs::FileSystem::GetTempName()))
        .string();
}

// "20261224-081530": the backup folder of a run, one per second at most.
std::string BackupStamp() {
    std::string sNow = platform::clock::Now().ToString();  // "2026-12-24 08:15:30"
    std::string sStamp;
    for (char ch : sNow) {
        if (ch >= '0' && ch <= '9') sStamp += ch;
        if (ch == ' ') sStamp += '-';
    }
    return sStamp;
}

// The registration a commit's journal waits for, as one line: key, path and date, joined by "|",
// which no Windows path holds.
std::string RegistrationNote(const std::string& sKey, const std::string& sPath, const std::string& sDate) {
    return sKey + "|" + sPath + "|" + sDate;
}

// Whether the registration a journal names is in the registry: then the commit it ended stands.
bool Registered(const std::string& sNote) {
    const size_t lFirst = sNote.find('|');
    const size_t lSecond = lFirst == std::string::npos ? lFirst : sNote.find('|', lFirst + 1);
    if (lSecond == std::string::npos) return false;
    const std::string sKey = sNote.substr(0, lFirst);
    try {
        return wizard_calls::ReadMachineText(sKey, "Path", "") ==
                   sNote.substr(lFirst + 1, lSecond - lFirst - 1) &&
               wizard_calls::ReadMachineText(sKey, "LastTimeChange", "") == sNote.substr(lSecond + 1);
    } catch (...) {
        return false;  // an unreadable registry confirms nothing
    }
}

// The folder a host path lies in ("" for none).
std::string HostFolderOf(const std::string& sHost) {
    std::u8string s =
        std::filesystem::path(std::u8string(sHost.begin(), sHost.end())).parent_path().u8string();
    return std::string(s.begin(), s.end());
}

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
    const std::string sStarted = platform::clock::Now().ToString();
    support::BeginRun();
    mbRegistered = false;
    mvOverwritten.clear();
    msBackupFolder.clear();
    msRegisteredAt.clear();
    mbMovedBack = false;
    mvNotRestored.clear();
    mbKeyExisted = false;
    mvRegistryChanges.clear();
    mvWrittenFiles.clear();
    mvKeptFiles.clear();
    mvMadeFolders.clear();
    mvUnlisted.clear();
    // Whatever happens below, the dialog does not stay closed to its close box.
    struct RunEnd {
        bool& bRunning;
        ~RunEnd() { bRunning = false; }
    } runEnd{mbRunning};
    BeginConvert();
    const bool bCompleted = Convert();
    const support::Outcome outcome = support::RunOutcome(bCompleted && mbRegistered);
    if (outcome == support::Outcome::kFailed && !MGlobalVars::gbCheckOnly && mvNotRestored.empty())
        RemoveFolderMadeForTheRun();
    EndConvert(outcome);
    // Timer restarts at midnight; a run across it would otherwise report a negative duration.
    float fElapsed = static_cast<float>(platform::clock::Timer() - dStart);
    if (fElapsed < 0) fElapsed += 86400.0f;
    std::string sDuration = platform::clock::Format(fElapsed, "0.0");
    WriteReport(outcome, sStarted, fElapsed);
    std::string sBox = MResource::GetMessage(1001, {jet::dao::Variant(sDuration)});
    if (!MGlobalVars::gsReportPath.empty())
        sBox = MResource::GetMessage(2014, {jet::dao::Variant(MGlobalVars::gsReportPath)}) + "\r" + sBox;
    // A clean run says only how long it took and where its report is; any other names its state first.
    if (outcome != support::Outcome::kClean) sBox = OutcomeText(outcome) + "\r" + sBox;
    if (const size_t lNotCopied = support::NotCopiedCount(mvUnlisted); lNotCopied > 0)
        sBox += "\r" + MResource::GetMessage(2040, {jet::dao::Variant(std::to_string(lNotCopied))});
    ShowEndBox(sBox, outcome);
    // The project exists for the development environment only once it is registered.
    MGlobalVars::glConvertOutcome = static_cast<int32_t>(outcome);
    MGlobalVars::gsConvertResult =
        outcome != support::Outcome::kFailed && !MGlobalVars::gbCheckOnly ? txtSingleName.Text() : "";
    CloseMe();
}

// A windowed run offers to open the report it wrote; a headless one has printed its path and starts
// nothing.
void FCentral::ShowEndBox(const std::string& sBox, support::Outcome outcome) {
    platform::ui::Ui& ui = platform::ui::Current();
    const std::string& sReport = MGlobalVars::gsReportPath;
    // The icon says the end state before the text is read: a warning sign for a run with warnings,
    // the error sign for one that did not complete.
    const int32_t lIcon = outcome == support::Outcome::kFailed     ? platform::ui::kCritical
                          : outcome == support::Outcome::kWarnings ? platform::ui::kExclamation
                                                                   : 0;
    if (sReport.empty() || !ui.CanOpenDocuments()) {
        ui.MsgBox(sBox, platform::ui::kOkOnly + lIcon, "Info");
        return;
    }
    const std::string sQuestion = sBox + "\r" + MResource::GetMessage(2015);
    if (ui.MsgBox(sQuestion, platform::ui::kYesNo + (lIcon != 0 ? lIcon : platform::ui::kInformation),
                  "Info") != platform::ui::kYes)
        return;
    if (!ui.OpenDocument(sReport))
        ui.MsgBox(MResource::GetMessage(2016, {jet::dao::Variant(sReport)}), platform::ui::kOkOnly, "Info");
}

void FCentral::WriteReport(support::Outcome outcome, const std::string& sStarted, double dSeconds) {
    support::ReportFacts objFacts;
    objFacts.sClientName = txtClientName.Text();
    objFacts.sClientPath = txtClientPath.Text();
    objFacts.sServerName = txtServerName.Text();
    objFacts.sServerPath = txtServerPath.Text();
    objFacts.sSingleName = txtSingleName.Text();
    objFacts.sSinglePath = txtSinglePath.Text();
    objFacts.bKeepClientData = optClient.Value();
    objFacts.sRegistry = MGlobalVars::gSettingsRegistry.StoreName();
    objFacts.sStarted = sStarted;
    objFacts.dSeconds = dSeconds;
    objFacts.outcome = outcome;
    objFacts.bRegistered = mbRegistered && !MGlobalVars::gbCheckOnly;
    objFacts.bCheckOnly = MGlobalVars::gbCheckOnly;
    objFacts.sProjectAt = outcome == support::Outcome::kFailed ? "" : txtSinglePath.Text();
    objFacts.sBackupFolder = msBackupFolder;
    objFacts.vReplaced = mvOverwritten;
    objFacts.bMovedBack = mbMovedBack;
    objFacts.vNotRestored = mvNotRestored;
    objFacts.sRegistrationKey = std::string(wizard_calls::kProjectsKey) + "\\" + txtSingleName.Text();
    objFacts.bKeyExisted = mbKeyExisted;
    if (objFacts.bRegistered || MGlobalVars::gbCheckOnly) objFacts.vRegistryValues = mvRegistryChanges;
    objFacts.bCopyUnlisted = MGlobalVars::gbCopyUnlisted;
    objFacts.vUnlisted = mvUnlisted;
    std::string sFolder = txtSinglePath.Text();
    while (sFolder.size() > 3 && sFolder.back() == '\\') sFolder.pop_back();
    // The report of a run that did not complete goes beside the directory, which stays as it was.
    const std::string sReport = outcome == support::Outcome::kFailed ? sFolder + ".Konvertierungsbericht.txt"
                                                                     : sFolder + "\\" + support::kReportName;
    const bool bUndoable = objFacts.bRegistered && outcome != support::Outcome::kFailed;
    if (bUndoable && !MGlobalVars::gbCheckOnly) StartHashingWritten(sFolder);
    if (bUndoable) PrepareUndoFiles(sFolder, objFacts);
    MGlobalVars::gsReportFacts = objFacts;
    // The JSON form, where the caller asked for a file, is written beside the text on a thread of its
    // own: each reads the entries back for itself.
    std::future<bool> futJson;
    if (!MGlobalVars::gsReportJsonFile.empty()) {
        futJson = std::async(std::launch::async, [objFacts, sFile = MGlobalVars::gsReportJsonFile] {
            return support::WriteReportJson(objFacts, sFile);
        });
    }
    const auto fnJsonDone = [&] {
        if (futJson.valid()) MGlobalVars::gbReportJsonWritten = futJson.get();
    };
    if (MGlobalVars::gbCheckOnly) {
        fnJsonDone();
        return;
    }
    // A failure report an earlier run left beside the directory is out of date once a run completes.
    if (outcome != support::Outcome::kFailed) {
        support::ErrorTrap(support::Trap::kWriteReport, false, [&] {
            auto& fs = platform::fs::FileSystem::Instance();
            const std::string sStale = sFolder + ".Konvertierungsbericht.txt";
            if (fs.FileExists(sStale)) fs.DeleteFile(sStale, true);
            return true;
        });
    }
    // Written as its lines are made. Hashed for the undo record afterwards, while the JSON thread
    // (whose text is the longer one) is still at work.
    MGlobalVars::gsReportPath = support::ErrorTrap(support::Trap::kWriteReport, std::string(), [&] {
        platform::fs::FileSystem::Instance().WriteBytesFrom(
            sReport, [&](const std::function<void(std::string_view)>& fnWrite) {
                fnWrite(support::kReportStart);
                support::ForEachReportLine(objFacts, [&](std::string_view sLine) {
                    fnWrite(sLine);
                    fnWrite(support::kReportLineEnd);
                });
            });
        return sReport;
    });
    if (bUndoable && !MGlobalVars::gsReportPath.empty()) WriteUndoFiles(sFolder, objFacts);
    fnJsonDone();
}

namespace {

// What a completed run leaves beside its report, and the old key's file in the backup folder.
constexpr const char* kRegistryBesideReport = "Konvertierungsbericht.reg";
constexpr const char* kRegistryInBackup = "Registrierung vorher.reg";

// Moves a host file, making the folders it goes into.
void MoveHostFile(const std::string& sFrom, const std::string& sTo) {
    namespace sfs = std::filesystem;
    const sfs::path objTo(std::u8string(sTo.begin(), sTo.end()));
    std::error_code ec;
    sfs::create_directories(objTo.parent_path(), ec);
    sfs::rename(sfs::path(std::u8string(sFrom.begin(), sFrom.end())), objTo, ec);
    if (ec) throw platform::Error::FromErrno(ec.value(), sTo);
}

}  // namespace

void FCentral::StartHashingWritten(const std::string& sFolder) {
    // The commit's files are final now; hashing them (the single database is most of the bytes)
    // takes as long as writing a large report, so it runs beside it. Files of the report's own
    // names are left to WriteUndoFiles, since PrepareUndoFiles may move them.
    auto& fs = platform::fs::FileSystem::Instance();
    std::vector<std::pair<std::string, std::string>> vFiles;  // relative, host
    for (const std::string& s : mvWrittenFiles) {
        if (s == support::kReportName || s == support::kUndoRecordName || s == kRegistryBesideReport)
            continue;
        if (std::optional<std::string> sHost = fs.ToHost(sFolder + "\\" + s)) vFiles.emplace_back(s, *sHost);
    }
    mfutWrittenMarks = std::async(std::launch::async, [vFiles = std::move(vFiles)] {
        std::vector<support::FileMark> vMarks;
        for (const auto& [sRelative, sHost] : vFiles) {
            support::FileMark m;
            m.sRelative = sRelative;
            // A file that cannot be read here is marked again, and reported, by WriteUndoFiles.
            if (support::FileHash(sHost, m.lSize, m.sHash)) vMarks.push_back(std::move(m));
        }
        return vMarks;
    });
}

void FCentral::PrepareUndoFiles(const std::string& sFolder, support::ReportFacts& objFacts) {
    support::ErrorTrap(support::Trap::kWriteReport, false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        // An earlier run's report, record and old key are replaced too: they go where the project's
        // replaced files went, so that undoing this run brings them back.
        std::vector<std::string> vOld;
        for (const char* sName : {support::kReportName, support::kUndoRecordName, kRegistryBesideReport}) {
            if (fs.FileExists(sFolder + "\\" + sName)) vOld.push_back(sName);
        }
        if (!vOld.empty() && msBackupFolder.empty()) msBackupFolder = NewBackupFolder();
        for (const std::string& sName : vOld) {
            const std::string sFrom = fs.ToHost(sFolder + "\\" + sName).value_or("");
            const std::string sTo = fs.ToHost(msBackupFolder + "\\" + sName).value_or("");
            if (sFrom.empty() || sTo.empty()) throw platform::Error::PathNotFound(sFolder + "\\" + sName);
            MoveHostFile(sFrom, sTo);
            mvKeptFiles.push_back(sName);
            mvOverwritten.push_back(sName);
        }
        objFacts.sBackupFolder = msBackupFolder;
        objFacts.vReplaced = mvOverwritten;
        objFacts.sRegistryBefore = msBackupFolder.empty() ? sFolder + "\\" + kRegistryBesideReport
                                                          : msBackupFolder + "\\" + kRegistryInBackup;
        objFacts.sUndoRecord = sFolder + "\\" + support::kUndoRecordName;
        return true;
    });
}

void FCentral::WriteUndoFiles(const std::string& sFolder, const support::ReportFacts& objFacts) {
    support::ErrorTrap(support::Trap::kWriteReport, false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        if (objFacts.sRegistryBefore.empty() || objFacts.sUndoRecord.empty()) return false;
        std::vector<std::pair<std::string, std::optional<std::string>>> vBefore;
        for (const support::RegistryChange& c : mvRegistryChanges) vBefore.emplace_back(c.sName, c.sOld);
        fs.WriteBytes(objFacts.sRegistryBefore,
                      platform::registry::RegFile::RestoreText(
                          "HKEY_LOCAL_MACHINE\\" + objFacts.sRegistrationKey, vBefore, !mbKeyExisted));
        support::UndoRecord objRecord;
        objRecord.sSinglePath = sFolder;
        objRecord.sBackupFolder = msBackupFolder;
        objRecord.bMadeFolder = mbMadeFolder;
        objRecord.vMadeFolders = mvMadeFolders;
        objRecord.sKey = objFacts.sRegistrationKey;
        objRecord.bKeyExisted = mbKeyExisted;
        objRecord.vValues = mvRegistryChanges;
        std::vector<std::string> vWritten = mvWrittenFiles;
        vWritten.push_back(support::kReportName);
        if (msBackupFolder.empty()) {
            vWritten.push_back(kRegistryBesideReport);
        } else {
            objRecord.sRegistryBefore = kRegistryInBackup;
        }
        const auto fnMark = [&](const std::string& sBase, const std::string& sRelative) {
            support::FileMark m;
            m.sRelative = sRelative;
            const std::string sHost = fs.ToHost(sBase + "\\" + sRelative).value_or("");
            if (!support::FileHash(sHost, m.lSize, m.sHash))
                throw platform::Error::PathFileAccess(sBase + "\\" + sRelative);
            return m;
        };
        std::unordered_map<std::string, support::FileMark> dicMarked;
        if (mfutWrittenMarks.valid()) {
            for (support::FileMark& m : mfutWrittenMarks.get()) dicMarked.emplace(m.sRelative, std::move(m));
        }
        for (const std::string& s : vWritten) {
            const auto it = dicMarked.find(s);
            objRecord.vWritten.push_back(it != dicMarked.end() ? it->second : fnMark(sFolder, s));
        }
        for (const std::string& s : mvKeptFiles) objRecord.vKept.push_back(fnMark(msBackupFolder, s));
        fs.WriteBytes(objFacts.sUndoRecord, support::UndoRecordText(objRecord));
        return true;
    });
}

void FCentral::BeginConvert() {
    mbRunning = true;
    Yield(kLockYields);
    Frame1.SetVisible(false);
    Yield(kLockYields);
    platform::ui::Current().SetMousePointer(platform::ui::kHourglass);
    EnableStarters(*this, false);
    // Three designer steps, eight merge steps, the registration.
    support::BeginSteps(*this, 12, optClient.Value() ? optClient.Caption() : optServer.Caption());
}

std::string FCentral::OutcomeText(support::Outcome outcome) {
    switch (outcome) {
        case support::Outcome::kClean:
            return MResource::GetMessage(2000);
        case support::Outcome::kWarnings:
            return MResource::GetMessage(2013, {jet::dao::Variant(std::to_string(support::WarningCount()))});
        case support::Outcome::kFailed:
            break;
    }
    return MResource::GetMessage(2012);
}

void FCentral::EndConvert(support::Outcome outcome) {
    support::EndSteps();
    Yield(kLockYields);
    MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, OutcomeText(outcome), "");
    Yield(kLockYields);
    EnableStarters(*this, true);
    platform::ui::Current().SetMousePointer(platform::ui::kDefault);
    mbRunning = false;
}

bool FCentral::Convert() {
    return support::ErrorTrap(support::Trap::kConvert, false, [&] {
        // The single project is built in a staging folder beside its directory, under the directory's
        // own path; the directory itself changes only when everything was built.
        auto& fs = platform::fs::FileSystem::Instance();
        if (!MGlobalVars::gbCheckOnly) CleanUpEarlierRuns();
        // A check builds the project in a temporary folder of the host, and then only looks at it.
        std::unique_ptr<platform::fs::StagedFolder> objStagingOwner =
            MGlobalVars::gbCheckOnly
                ? std::make_unique<platform::fs::StagedFolder>(fs, txtSinglePath.Text(), CheckFolder())
                : std::make_unique<platform::fs::StagedFolder>(fs, txtSinglePath.Text());
        platform::fs::StagedFolder& objStaging = *objStagingOwner;
        // After a stop no further step begins: the report names the one it ended.
        const auto fnNoteStop = [&] {
            const std::string sStep = support::CurrentStepText();
            support::NoteFailure(support::TitleOf(support::Trap::kConvert),
                                 "Die Konvertierung wurde abgebrochen." +
                                     (sStep.empty() ? std::string() : " Schritt: " + sStep),
                                 txtSinglePath.Text());
        };
        MakeDesigner();
        if (!support::StopRequested()) MakeDataBase();
        TakeUnlisted(objStaging);
        objStaging.EndRedirect();
        if (support::StopRequested()) fnNoteStop();
        // A failed stage or a stop leaves the directory as it was: the staging folder goes.
        if (support::FailureCount() > 0) return true;
        if (MGlobalVars::gbCheckOnly) {
            mvOverwritten = objStaging.Overwritten();
            support::ErrorTrap(support::Trap::kWriteServerRegistry, false, {.lBlanks = 3}, [&] {
                ReadRegistrationBefore(platform::clock::Now().ToString());
                return true;
            });
            mbRegistered = true;  // nothing stood in the way of registering
            return true;
        }
        // The registration's lock comes first: a registry that cannot be had leaves the directory
        // as it was. A stop asked for until the move-in begins is still honoured.
        std::unique_ptr<platform::registry::RegistryHold> objHold;
        const bool bHeld = HoldRegistry(objHold);
        if (support::StopRequested()) {
            fnNoteStop();
            return true;
        }
        if (!bHeld) return true;
        // From here the move-in and the registration are one commit: it completes, or is undone.
        msRegisteredAt = platform::clock::Now().ToString();
        if (!MoveIntoPlace(objStaging)) return true;
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2011), "");
        if (!WriteServerRegistry()) {
            mbMovedBack = true;
            mvNotRestored = objStaging.RollBack();
            return true;
        }
        NoteCommitted(objStaging);
        if (!objStaging.Finish())
            support::NoteNotice(
                "Das Protokoll der Übernahme ließ sich nicht entfernen; der nächste Lauf entfernt es.",
                txtSinglePath.Text());
        if (support::StopRequested())
            support::NoteNotice(
                "Der Abbruch kam, als das Projekt schon übernommen wurde; die Konvertierung "
                "wurde abgeschlossen.",
                "");
        return true;
    });
}

bool FCentral::HoldRegistry(std::unique_ptr<platform::registry::RegistryHold>& objHold) {
    return support::ErrorTrap(support::Trap::kWriteServerRegistry, false, {.lBlanks = 3}, [&] {
        platform::registry::LockWait wait = wizard_calls::RegistryWait();
        wait.waiting = [&] {
            lblInfo.SetCaption("waiting for the settings registry, held by another program\xE2\x80\xA6");
            MLaufzeitAnzeige::PumpMessages();
        };
        wait.stop = [] {
            platform::ui::Current().DoEvents();
            return support::StopRequested();
        };
        objHold = MGlobalVars::gSettingsRegistry.GetRegistry().Hold(wait);
        return true;
    });
}

void FCentral::CleanUpEarlierRuns() {
    auto& fs = platform::fs::FileSystem::Instance();
    platform::fs::StagedFolder::Recover(fs, txtSinglePath.Text(), Registered);
    // Temporary files of writes that a killed run did not finish: in the single directory and its
    // subfolders' first level, beside it (its failure report), and beside the registry file.
    std::vector<std::string> vFolders;
    if (std::optional<std::string> sHost = fs.ToHost(txtSinglePath.Text())) {
        vFolders.push_back(*sHost);
        vFolders.push_back(*sHost + "/OVFormula");
        vFolders.push_back(HostFolderOf(*sHost));
    }
    const std::string sStore = MGlobalVars::gSettingsRegistry.StorePath();
    if (!sStore.empty()) vFolders.push_back(HostFolderOf(sStore));
    for (const std::string& sFolder : vFolders) {
        if (!sFolder.empty()) (void)platform::fs::RemoveLeftoverTemporaries(sFolder);
    }
}

void FCentral::RemoveFolderMadeForTheRun() {
    if (!mbMadeFolder) return;
    mbMadeFolder = false;
    std::optional<std::string> sHost = platform::fs::FileSystem::Instance().ToHost(txtSinglePath.Text());
    if (!sHost) return;
    std::error_code ec;
    // Only an empty folder goes: remove() refuses any other.
    std::filesystem::remove(std::filesystem::path(std::u8string(sHost->begin(), sHost->end())), ec);
}

std::string FCentral::NewBackupFolder() const {
    auto& fs = platform::fs::FileSystem::Instance();
    std::string sFolder = txtSinglePath.Text();
    while (sFolder.size() > 3 && sFolder.back() == '\\') sFolder.pop_back();
    const std::string sStamped = sFolder + ".backup-" + BackupStamp();
    std::string sBackup = sStamped;
    for (int i = 2; fs.FolderExists(sBackup) || fs.FileExists(sBackup); ++i)
        sBackup = sStamped + "-" + std::to_string(i);
    return sBackup;
}

bool FCentral::MoveIntoPlace(platform::fs::StagedFolder& objStaging) {
    return support::ErrorTrap(support::Trap::kMoveIntoPlace, false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        const std::string sDatabase = txtSinglePath.Text() + "\\" + txtSingleName.Text() + ".ovs";
        // A read-only single database left in the directory is not replaced behind the user's back.
        if (fs.FileExists(sDatabase) && (fs.GetAttributes(sDatabase) & platform::fs::kReadOnly) != 0)
            throw platform::Error::PermissionDenied(sDatabase);
        mvOverwritten = objStaging.Overwritten();
        msBackupFolder.clear();
        if (!mvOverwritten.empty()) {
            // A folder of its own: a second run within the same second must not mix its old
            // versions (or, undoing its commit, take them back) with those of the first.
            msBackupFolder = NewBackupFolder();
        }
        const std::string sKey = std::string(wizard_calls::kProjectsKey) + "\\" + txtSingleName.Text();
        objStaging.Commit(msBackupFolder, RegistrationNote(sKey, txtSinglePath.Text(), msRegisteredAt));
        return true;
    });
}

void FCentral::ReadRegistrationBefore(const std::string& sDate) {
    const std::string sKey = std::string(wizard_calls::kProjectsKey) + "\\" + txtSingleName.Text();
    const platform::registry::RegistryAccess objAccess = MGlobalVars::gSettingsRegistry.GetRegistry();
    constexpr int32_t lMachine = platform::registry::kHKeyLocalMachine;
    mvRegistryChanges.clear();
    mbKeyExisted = objAccess.KeyExists(lMachine, sKey);
    for (const auto& [sName, sValue] :
         std::initializer_list<std::pair<const char*, std::string>>{{"LastTimeChange", sDate},
                                                                    {"Path", txtSinglePath.Text()},
                                                                    {"ProjectType", "Single"},
                                                                    {"OrvellaVersion", "4.0"}})
        mvRegistryChanges.push_back({sName, objAccess.FindValue(lMachine, sKey, sName), sValue});
}

void FCentral::NoteCommitted(const platform::fs::StagedFolder& objStaging) {
    const platform::fs::StagedFolder::Plan& objPlan = objStaging.committed();
    auto& fs = platform::fs::FileSystem::Instance();
    const std::string sTarget = fs.ToHost(txtSinglePath.Text()).value_or("");
    const std::string sBackup = msBackupFolder.empty() ? "" : fs.ToHost(msBackupFolder).value_or("");
    // Host paths below `sBase` as Windows relative paths, "" for one outside it.
    const auto fnRelative = [](const std::string& sHost, const std::string& sBase) -> std::string {
        if (sBase.empty() || sHost.size() <= sBase.size() + 1 || sHost.compare(0, sBase.size(), sBase) != 0 ||
            (sHost[sBase.size()] != '/' && sHost[sBase.size()] != '\\'))
            return "";
        std::string s = sHost.substr(sBase.size() + 1);
        std::replace(s.begin(), s.end(), '/', '\\');
        return s;
    };
    for (const platform::fs::StagedFolder::Move& m : objPlan.moves) {
        mvWrittenFiles.push_back(fnRelative(m.destination, sTarget));
        if (m.replaces) mvKeptFiles.push_back(fnRelative(m.kept, sBackup));
    }
    for (const std::string& sFolder : objPlan.made_folders) {
        const std::string sRelative = fnRelative(sFolder, sTarget);
        if (!sRelative.empty()) mvMadeFolders.push_back(sRelative);
    }
}

bool FCentral::MakeDesigner() {
    return support::ErrorTrap(support::Trap::kMakeDesigner, false, [&] {
        mdicDesignerProjects.RemoveAll();
        // Where every entry lands is settled before the first file is copied: no entry's file may
        // replace another's or one the run writes.
        const std::string sSingle = txtSingleName.Text();
        MCopyDesignerFiles::gPlacements = MCopyDesignerFiles::PlanPlacements(
            {{txtServerPath.Text(), txtServerName.Text(), 1, "OVFormula", {sSingle + " Formula.vbp"}},
             {txtClientPath.Text(),
              txtClientName.Text(),
              1,
              "",
              {sSingle + ".vbp", sSingle + ".vbg", sSingle + ".ovs", "Konvertierungsbericht.txt"}}});
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2001), "");
        // The server's designer project becomes the formula project, with the single project as parent.
        MCopyDesignerFiles::SaveDesignerFile(
            txtServerPath.Text(), txtServerName.Text(), txtSinglePath.Text() + "\\OVFormula",
            txtSingleName.Text() + " Formula", 1, "", "", txtSingleName.Text());
        mdicDesignerProjects.Add(1, "OVFormula\\" + txtSingleName.Text() + " Formula");
        MLaufzeitAnzeige::StepDone(*this, false);
        if (support::StopRequested()) return false;
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2002), "");
        MCopyDesignerFiles::SaveDesignerFile(txtClientPath.Text(), txtClientName.Text(), txtSinglePath.Text(),
                                             txtSingleName.Text(), 1, "", "", "");
        mdicDesignerProjects.Add(0, txtSingleName.Text());
        MLaufzeitAnzeige::StepDone(*this, false);
        if (support::StopRequested()) return false;
        MLaufzeitAnzeige::ShowStep(*this, 1, 0, 0, MResource::GetMessage(2003), "");
        MGlobalFuntions::CreateGroupProject(txtSinglePath.Text(), txtSingleName.Text(), mdicDesignerProjects);
        MLaufzeitAnzeige::StepDone(*this, false);
        return true;
    });
}

void FCentral::TakeUnlisted(platform::fs::StagedFolder& objStaging) {
    // A folder that cannot be read leaves the list short; nothing of the project depends on it.
    try {
        const std::string sSingle = txtSinglePath.Text();
        const std::pair<std::string, std::string> client{txtClientPath.Text(), txtClientName.Text()};
        const std::pair<std::string, std::string> server{txtServerPath.Text(), txtServerName.Text()};
        // Each half's files count as read where one folder holds both, or one lies below the other.
        mvUnlisted = MCopyDesignerFiles::FindUnlisted(client.first, client.second, 1, "client", sSingle,
                                                      {server.first}, {server});
        std::vector<support::UnlistedFile> vServer;
        if (!platform::text::EqualsCaseBlind(platform::fs::WindowsPath::Parse(client.first).ToString(),
                                             platform::fs::WindowsPath::Parse(server.first).ToString()))
            vServer = MCopyDesignerFiles::FindUnlisted(server.first, server.second, 1, "server", sSingle,
                                                       {client.first}, {client});
        // The server's go first, as its designer copy does: a client file that would land on one of
        // them in OVFormula is the one left out.
        vServer.insert(vServer.end(), std::make_move_iterator(mvUnlisted.begin()),
                       std::make_move_iterator(mvUnlisted.end()));
        mvUnlisted = std::move(vServer);
    } catch (const platform::Error& e) {
        support::NoteNotice("Die Dateien der Quellprojekte ließen sich nicht vollständig auflisten: " +
                                std::to_string(e.number()) + " " + e.description(),
                            "");
    }
    if (!MGlobalVars::gbCopyUnlisted || support::FailureCount() > 0 || support::StopRequested()) return;
    // What the run wrote is staged by now; its report comes after the move-in.
    std::vector<std::string> vWritten = objStaging.StagedFiles();
    vWritten.push_back("Konvertierungsbericht.txt");
    MCopyDesignerFiles::CopyUnlisted(mvUnlisted, txtSinglePath.Text(),
                                     {{"client", ""}, {"server", "OVFormula"}}, vWritten);
}

bool FCentral::MakeDataBase() {
    return support::ErrorTrap(support::Trap::kMakeDataBase, false, [&] {
        auto& fs = platform::fs::FileSystem::Instance();
        std::string sTarget = txtSinglePath.Text() + "\\" + txtSingleName.Text() + ".ovs";
        // In the staging folder this finds nothing; the directory's own database is seen to when the
        // project is moved into place.
        if (fs.FileExists(sTarget)) fs.DeleteFile(sTarget, false);
        fs.CopyFile(txtServerPath.Text() + "\\" + txtServerName.Text() + ".ovs", sTarget, true);
        MAccessDatabase::CopyClientDatabaseData(
            *this, txtSinglePath.Text(), txtSingleName.Text(), txtClientPath.Text(), txtClientName.Text(),
            txtServerPath.Text(), txtServerName.Text(), optClient.Value());
        return true;
    });
}

bool FCentral::WriteServerRegistry() {
    return support::ErrorTrap(support::Trap::kWriteServerRegistry, false, {.lBlanks = 3}, [&] {
        std::string sKey = std::string(wizard_calls::kProjectsKey) + "\\" + txtSingleName.Text();
        // The four values in one write: no reader sees the project registered in part.
        const std::string sDate = msRegisteredAt.empty() ? platform::clock::Now().ToString() : msRegisteredAt;
        // Under the registry's lock: the old data read here are the ones the write replaces.
        ReadRegistrationBefore(sDate);
        std::vector<std::pair<std::string, std::string>> vValues;
        for (const support::RegistryChange& c : mvRegistryChanges) vValues.emplace_back(c.sName, c.sNew);
        wizard_calls::WriteMachineValues(sKey, vValues);
        mbRegistered = true;
        return true;
    });
}
