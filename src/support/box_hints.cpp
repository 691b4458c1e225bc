#include "support/box_hints.h"

#include <algorithm>
#include <filesystem>

#include "platform/fs/file_system.h"
#include "support/MGlobalVars.h"

namespace support {

namespace {

constexpr const char* kBaseKey = "Software\\TEMBRAX GmbH\\Orvella\\4.0";
constexpr const char* kTemplate = "\\Templates\\Projects\\Single2";

bool German() { return MGlobalVars::glLanguage == 0; }

platform::ui::BoxHint Hint(const std::string& sGerman, const std::string& sEnglish) {
    return {German() ? sGerman : sEnglish, sEnglish};
}

std::string HostOf(const std::string& sPath) {
    return platform::fs::FileSystem::Instance().Resolve(sPath).value_or("?");
}

// A file store that is not there: the registry could not have told anything.
bool StoreMissing(std::string& sStore) {
    sStore = MGlobalVars::gSettingsRegistry.StorePath();
    std::error_code ec;
    return !sStore.empty() && !std::filesystem::exists(sStore, ec);
}

platform::ui::BoxHint StoreMissingHint(const std::string& sStore) {
    return Hint("Die Registrierungsdatei " + sStore +
                    " ist nicht vorhanden; geben Sie sie mit --registry DATEI oder OVS_REGISTRY an.",
                "registry file not found at " + sStore + "; give it with --registry FILE or OVS_REGISTRY");
}

void Collect(const std::string& sFolder, const std::string& sPrefix, std::vector<std::string>& vOut) {
    auto& fs = platform::fs::FileSystem::Instance();
    for (const std::string& sFile : fs.Files(sFolder)) vOut.push_back(sPrefix + sFile);
    for (const std::string& sSub : fs.SubFolders(sFolder))
        Collect(sFolder + "\\" + sSub, sPrefix + sSub + "\\", vOut);
}

}  // namespace

platform::ui::BoxHint ProjectNotFoundHint(const std::string& sName) {
    auto& fs = platform::fs::FileSystem::Instance();
    std::string sStore;
    if (StoreMissing(sStore)) return StoreMissingHint(sStore);
    const std::string sKey = std::string(kBaseKey) + "\\Projects\\" + sName;
    const std::string sPath = MGlobalVars::gSettingsRegistry.GetRegistry().ReadValue(
        platform::registry::kHKeyLocalMachine, sKey, "Path", "");
    const std::string sStoreName = MGlobalVars::gSettingsRegistry.StoreName();
    if (sPath.empty()) {
        return Hint("Kein Projekt '" + sName + "' mit einem Wert \"Path\" ist in " + sStoreName +
                        " eingetragen (gesucht unter HKEY_LOCAL_MACHINE\\" + sKey + ").",
                    "no project '" + sName + "' with a \"Path\" value is registered in " + sStoreName +
                        " (key HKEY_LOCAL_MACHINE\\" + sKey + ")");
    }
    const std::string sDrive = platform::fs::FileSystem::GetDriveName(sPath);
    if (!sDrive.empty() && !fs.DriveExists(sDrive)) return UnmappedDriveHint(sDrive);
    const std::string sFile = sPath + "\\" + sName + ".ovs";
    return Hint("Der Schlüssel HKEY_LOCAL_MACHINE\\" + sKey + " in " + sStoreName + " nennt \"Path\"=\"" +
                    sPath + "\", aber " + sFile + " ist nicht vorhanden (Host-Pfad " + HostOf(sFile) + ").",
                sFile + " not found (host path " + HostOf(sFile) + "; \"Path\" of HKEY_LOCAL_MACHINE\\" +
                    sKey + " in " + sStoreName + ")");
}

platform::ui::BoxHint InstallationHint(const std::string& sInstall) {
    std::string sStore;
    if (StoreMissing(sStore)) return StoreMissingHint(sStore);
    const std::string sKey = std::string("HKEY_LOCAL_MACHINE\\") + kBaseKey;
    const std::string sStoreName = MGlobalVars::gSettingsRegistry.StoreName();
    if (sInstall.empty()) {
        return Hint(
            "Der Schlüssel " + sKey + " in " + sStoreName +
                " hat keinen Wert \"Path\". Er nennt den Installationsordner der Entwicklungsumgebung, "
                "der die Projektvorlage Templates\\Projects\\Single2 enthält.",
            "the key " + sKey + " in " + sStoreName +
                " has no \"Path\" value; it names the environment's install folder, which holds the "
                "project template Templates\\Projects\\Single2");
    }
    auto& fs = platform::fs::FileSystem::Instance();
    // The deepest folder of the template's path that is missing is the one to name.
    std::string sMissing = sInstall + kTemplate;
    for (std::string sUp = sMissing; !sUp.empty() && !fs.FolderExists(sUp) && sUp.size() >= sInstall.size();
         sUp = platform::fs::FileSystem::GetParentFolderName(sUp))
        sMissing = sUp;
    return Hint("Der Wert \"Path\" von " + sKey + " ist \"" + sInstall +
                    "\"; gesucht wurde die Projektvorlage " + sInstall + kTemplate + ", und " + sMissing +
                    " ist nicht vorhanden (Host-Pfad " + HostOf(sMissing) + ").",
                "\"Path\" of " + sKey + " is \"" + sInstall + "\"; looked for the project template " +
                    sInstall + kTemplate + ", and " + sMissing + " is not there (host path " +
                    HostOf(sMissing) + ")");
}

platform::ui::BoxHint BlankInNameHint() {
    return Hint("Ein Leerzeichen ist im Namen nicht erlaubt; verwenden Sie _ stattdessen.",
                "a blank is not allowed in a name; use _ instead");
}

platform::ui::BoxHint SlashInPathHint() {
    return Hint("Verwenden Sie in Windows-Pfaden umgekehrte Schrägstriche (C:\\Projekte\\Anlage).",
                "use backslashes in Windows paths (C:\\Projekte\\Anlage)");
}

platform::ui::BoxHint UnmappedDriveHint(const std::string& sDrive) {
    return Hint("Das Laufwerk " + sDrive + " ist keinem Ordner zugeordnet; ordnen Sie es mit --drive " +
                    sDrive + "=ORDNER zu.",
                "drive " + sDrive + " has no mapping; use --drive " + sDrive + "=DIR");
}

platform::ui::BoxHint WholeDriveHint() {
    return Hint(
        "Geben Sie einen Ordner innerhalb des Laufwerks oder der Freigabe an, z.B. C:\\Projekte\\Anlage.",
        "give a folder inside the drive or share, e.g. C:\\Projekte\\Anlage");
}

platform::ui::BoxHint DesignerCodePageHint() {
    return Hint(
        "Der Name wird in die Designer-Dateien geschrieben: verwenden Sie Buchstaben, Ziffern, Umlaute, _ "
        "und - aus Windows-1252.",
        "the name is written into the designer files: use letters, digits, umlauts, _ and - of "
        "Windows-1252");
}

platform::ui::BoxHint BeyondUnicodePlaneHint() {
    return Hint("Emoji und andere Zeichen jenseits von U+FFFF kann die Projektdatenbank nicht speichern.",
                "emoji and other characters beyond U+FFFF cannot be stored in the project database");
}

platform::ui::BoxHint NameTooLongHint() {
    return Hint("Kürzen Sie den letzten Ordnernamen des Single Projekt Verzeichnisses oder den Projektnamen.",
                "shorten the last folder name of --single-path or the --single-name");
}

std::vector<std::string> FolderEntries(const std::string& sFolder) {
    std::vector<std::string> vFiles;
    Collect(sFolder, "", vFiles);
    if (vFiles.empty()) {
        for (const std::string& sSub : platform::fs::FileSystem::Instance().SubFolders(sFolder))
            vFiles.push_back(sSub + "\\");
    }
    return vFiles;
}

std::string OverwriteDetails(const std::string& sFolder, const std::vector<std::string>& vEntries) {
    std::string sNamed;
    const size_t lNamed = std::min(vEntries.size(), kNamedFiles);
    for (size_t i = 0; i < lNamed; ++i) sNamed += (i ? ", " : "") + vEntries[i];
    const size_t lMore = vEntries.size() - lNamed;
    std::string sBase = sFolder;
    while (sBase.size() > 3 && sBase.back() == '\\') sBase.pop_back();
    if (German()) {
        if (lMore > 0) sNamed += " und " + std::to_string(lMore) + " weitere";
        return "Vorhanden: " + sNamed + "\rDateien, die das Single Projekt ersetzt, werden zuerst nach " +
               sBase + ".backup-JJJJMMTT-HHMMSS verschoben.";
    }
    if (lMore > 0) sNamed += " and " + std::to_string(lMore) + " more";
    return "Present: " + sNamed + "\rFiles the single project replaces are moved to " + sBase +
           ".backup-YYYYMMDD-HHMMSS first.";
}

}  // namespace support
