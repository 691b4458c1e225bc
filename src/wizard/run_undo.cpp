#include "wizard/run_undo.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/registry/settings_registry.h"
#include "support/MGlobalVars.h"
#include "support/undo_record.h"
#include "wizard/wizard_calls.h"

namespace run_undo {

namespace {

namespace sfs = std::filesystem;

// The largest record read: a run of 100,000 files writes about 10 MB.
constexpr uintmax_t kMaxRecordBytes = 64u << 20;

sfs::path HostPath(const std::string& s) { return sfs::path(std::u8string(s.begin(), s.end())); }
std::string Text(const sfs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// A Windows relative path below a host folder.
sfs::path Below(const sfs::path& base, const std::string& sRelative) {
    std::string s = sRelative;
    for (char& ch : s) {
        if (ch == '\\') ch = '/';
    }
    return base / HostPath(s);
}

sfs::path Canonical(const sfs::path& p) {
    std::error_code ec;
    sfs::path c = sfs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

std::string Shown(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "(keiner)"; }

// Removes the folder when it is empty (remove() refuses any other); true when it went.
bool RemoveIfEmpty(const sfs::path& p) {
    std::error_code ec;
    return sfs::is_directory(p, ec) && sfs::remove(p, ec);
}

// Removes the empty folders below `p` and then `p` itself when it ends empty.
void RemoveEmptyTree(const sfs::path& p) {
    std::error_code ec;
    if (!sfs::is_directory(p, ec)) return;
    for (const sfs::directory_entry& e : sfs::directory_iterator(p, ec)) {
        if (e.is_directory(ec) && !e.is_symlink(ec)) RemoveEmptyTree(e.path());
    }
    RemoveIfEmpty(p);
}

}  // namespace

UndoResult UndoRun(const std::string& sReportHost, bool bCheckOnly) {
    UndoResult r;
    const auto fnRefuse = [&](const std::string& sWhy) {
        r.bRefused = true;
        r.vLines.push_back("Nicht rückgängig gemacht: " + sWhy);
        return r;
    };
    auto& fs = platform::fs::FileSystem::Instance();
    std::error_code ec;
    const sfs::path objReport = HostPath(sReportHost);
    if (!sfs::is_regular_file(objReport, ec))
        return fnRefuse("der Bericht " + sReportHost + " ist nicht da.");
    const sfs::path objFolder = Canonical(sfs::absolute(objReport, ec).parent_path());
    const sfs::path objRecordPath = objFolder / support::kUndoRecordName;
    const uintmax_t lBytes = sfs::file_size(objRecordPath, ec);
    if (ec) return fnRefuse("neben dem Bericht liegt kein " + std::string(support::kUndoRecordName) + ".");
    if (lBytes > kMaxRecordBytes) return fnRefuse(Text(objRecordPath) + " ist zu groß.");
    support::UndoRecord objRecord;
    std::string sProblem;
    std::string sRecord;
    {
        std::FILE* f = nullptr;
#ifdef _WIN32
        f = _wfopen(objRecordPath.c_str(), L"rb");
#else
        f = std::fopen(objRecordPath.c_str(), "rb");
#endif
        if (f == nullptr) return fnRefuse(Text(objRecordPath) + " lässt sich nicht lesen.");
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) sRecord.append(buf, n);
        std::fclose(f);
    }
    if (!support::ParseUndoRecord(sRecord, wizard_calls::kProjectsKey, objRecord, sProblem))
        return fnRefuse(Text(objRecordPath) + ": " + sProblem + ".");

    // The record names only the folder its report lies in, and that folder's backup sibling.
    const std::optional<std::string> sSingleHost = fs.ToHost(objRecord.sSinglePath);
    if (!sSingleHost || Canonical(HostPath(*sSingleHost)) != objFolder)
        return fnRefuse("der Bericht liegt nicht in dem Verzeichnis, das er nennt (" + objRecord.sSinglePath +
                        ").");
    sfs::path objBackup;
    if (!objRecord.sBackupFolder.empty()) {
        const std::optional<std::string> sBackupHost = fs.ToHost(objRecord.sBackupFolder);
        if (!sBackupHost || Canonical(HostPath(*sBackupHost)).parent_path() != objFolder.parent_path())
            return fnRefuse("die Sicherung " + objRecord.sBackupFolder + " liegt nicht neben " +
                            objRecord.sSinglePath + ".");
        objBackup = Canonical(HostPath(*sBackupHost));
    }

    // Every file the run wrote as it left it, every old version still kept.
    std::vector<std::string> vChanged;
    const auto fnCheck = [&](const sfs::path& base, const support::FileMark& m, const std::string& sShown) {
        uint64_t lSize = 0;
        std::string sHash;
        const sfs::path p = Below(base, m.sRelative);
        // A folder on the way replaced by a link would lead the removal elsewhere.
        const sfs::path objReal = Canonical(p.parent_path());
        const bool bInside = objReal == base || Text(objReal).rfind(Text(base) + "/", 0) == 0 ||
                             Text(objReal).rfind(Text(base) + "\\", 0) == 0;
        if (!bInside) {
            vChanged.push_back("  liegt nicht mehr im Verzeichnis: " + sShown);
        } else if (sfs::is_symlink(p, ec) || !sfs::is_regular_file(p, ec) ||
                   !support::FileHash(Text(p), lSize, sHash)) {
            vChanged.push_back("  fehlt: " + sShown);
        } else if (lSize != m.lSize || sHash != m.sHash) {
            vChanged.push_back("  geändert: " + sShown);
        }
    };
    for (const support::FileMark& m : objRecord.vWritten) fnCheck(objFolder, m, m.sRelative);
    for (const support::FileMark& m : objRecord.vKept)
        fnCheck(objBackup, m, objRecord.sBackupFolder + "\\" + m.sRelative);
    if (!vChanged.empty()) {
        fnRefuse("Dateien wurden seit dem Lauf geändert; es wurde nichts verändert:");
        r.vLines.insert(r.vLines.end(), vChanged.begin(), vChanged.end());
        return r;
    }

    // The registration as the run set it.
    const platform::registry::RegistryAccess objAccess = MGlobalVars::gSettingsRegistry.GetRegistry();
    constexpr int32_t lMachine = platform::registry::kHKeyLocalMachine;
    try {
        for (const support::RegistryChange& c : objRecord.vValues) {
            const std::optional<std::string> sNow = objAccess.FindValue(lMachine, objRecord.sKey, c.sName);
            if (sNow != c.sNew)
                return fnRefuse("die Registrierung wurde seit dem Lauf geändert: " + c.sName + " ist " +
                                Shown(sNow) + ", der Lauf schrieb \"" + c.sNew +
                                "\"; es wurde nichts verändert.");
        }
    } catch (const platform::Error& e) {
        return fnRefuse("die Registrierung lässt sich nicht lesen: " + e.description());
    }

    const auto fnSay = [&](const std::string& sCheck, const std::string& sDone) {
        r.vLines.push_back(bCheckOnly ? sCheck : sDone);
    };
    try {
        std::unique_ptr<platform::registry::RegistryHold> objHold;
        if (!bCheckOnly) objHold = objAccess.Hold(wizard_calls::RegistryWait());
        for (const support::FileMark& m : objRecord.vWritten) {
            fnSay("entfernen: " + m.sRelative, "entfernt: " + m.sRelative);
            if (!bCheckOnly) {
                sfs::remove(Below(objFolder, m.sRelative), ec);
                if (ec)
                    throw platform::Error::FromErrno(ec.value(), objRecord.sSinglePath + "\\" + m.sRelative);
            }
        }
        // The record goes before the old versions come back: one of them may be an earlier run's record.
        if (!bCheckOnly) sfs::remove(objRecordPath, ec);
        for (const support::FileMark& m : objRecord.vKept) {
            fnSay("zurückholen: " + m.sRelative, "zurückgeholt: " + m.sRelative);
            if (!bCheckOnly) {
                const sfs::path objTo = Below(objFolder, m.sRelative);
                sfs::create_directories(objTo.parent_path(), ec);
                sfs::rename(Below(objBackup, m.sRelative), objTo, ec);
                if (ec)
                    throw platform::Error::FromErrno(ec.value(), objRecord.sSinglePath + "\\" + m.sRelative);
            }
        }
        if (!bCheckOnly) {
            if (!objRecord.sRegistryBefore.empty())
                sfs::remove(Below(objBackup, objRecord.sRegistryBefore), ec);
            for (auto it = objRecord.vMadeFolders.rbegin(); it != objRecord.vMadeFolders.rend(); ++it)
                RemoveIfEmpty(Below(objFolder, *it));
            if (!objBackup.empty()) RemoveEmptyTree(objBackup);
        }
        if (!objBackup.empty())
            fnSay("Die Sicherung " + objRecord.sBackupFolder + " würde entfernt.",
                  sfs::exists(objBackup, ec) ? "Die Sicherung " + objRecord.sBackupFolder +
                                                   " bleibt: sie enthält noch andere Dateien."
                                             : "Die Sicherung " + objRecord.sBackupFolder + " ist entfernt.");
        if (objRecord.bMadeFolder) {
            if (!bCheckOnly) RemoveIfEmpty(objFolder);
            fnSay("Das Verzeichnis " + objRecord.sSinglePath + " würde entfernt, wenn es dann leer ist.",
                  sfs::exists(objFolder, ec)
                      ? "Das Verzeichnis " + objRecord.sSinglePath + " bleibt: es enthält andere Dateien."
                      : "Das Verzeichnis " + objRecord.sSinglePath + " ist entfernt.");
        }
        std::vector<std::pair<std::string, std::optional<std::string>>> vBefore;
        for (const support::RegistryChange& c : objRecord.vValues) vBefore.emplace_back(c.sName, c.sOld);
        const std::string sKey = "HKEY_LOCAL_MACHINE\\" + objRecord.sKey;
        if (!objRecord.bKeyExisted) {
            fnSay("Die Registrierung " + sKey + " würde entfernt.",
                  "Die Registrierung " + sKey + " ist entfernt.");
        } else {
            fnSay("Die Registrierung " + sKey + " bekäme ihre alten Werte:",
                  "Die Registrierung " + sKey + " hat ihre alten Werte:");
            for (const support::RegistryChange& c : objRecord.vValues)
                r.vLines.push_back("  " + c.sName + ": \"" + c.sNew + "\" -> " + Shown(c.sOld));
        }
        if (!bCheckOnly) objAccess.RestoreValues(lMachine, objRecord.sKey, vBefore, !objRecord.bKeyExisted);
    } catch (const platform::Error& e) {
        r.vLines.push_back("Fehler: " + std::to_string(e.number()) + " " + e.description() +
                           "; was oben steht, ist geschehen, der Rest nicht.");
        return r;
    }
    r.bDone = true;
    r.vLines.push_back(bCheckOnly ? "Der Lauf ließe sich rückgängig machen; es wurde nichts verändert."
                                  : "Der Lauf ist rückgängig gemacht.");
    return r;
}

}  // namespace run_undo
