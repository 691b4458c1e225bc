#include "support/single_target.h"

#include <cstdio>
#include <vector>

#include "jet/dao/text_keys.h"
#include "platform/fs/file_system.h"
#include "platform/text/unicode.h"

namespace support {

namespace {

// The length of the volume part: "C:" (2), "\\server\share" up to its end; 0 for a relative text.
size_t VolumeLength(const std::string& sPath) {
    if (sPath.size() >= 2 && sPath[1] == ':') return 2;
    if (sPath.rfind("\\\\", 0) != 0) return 0;
    size_t lServerEnd = sPath.find('\\', 2);
    if (lServerEnd == std::string::npos) return sPath.size();
    size_t lShareEnd = sPath.find('\\', lServerEnd + 1);
    return lShareEnd == std::string::npos ? sPath.size() : lShareEnd;
}

}  // namespace

std::string ResolveDots(const std::string& sPath) {
    const size_t lVolume = VolumeLength(sPath);
    // A relative text names no directory of its own; it is refused as it stands.
    if (lVolume == 0 && sPath.rfind('\\', 0) != 0) return sPath;
    std::vector<std::string> vParts;
    size_t lStart = lVolume;
    while (lStart <= sPath.size()) {
        size_t lEnd = sPath.find('\\', lStart);
        if (lEnd == std::string::npos) lEnd = sPath.size();
        const std::string sPart = sPath.substr(lStart, lEnd - lStart);
        if (sPart == "..") {
            if (!vParts.empty()) vParts.pop_back();
        } else if (!sPart.empty() && sPart != ".") {
            vParts.push_back(sPart);
        }
        lStart = lEnd + 1;
    }
    std::string sResolved = sPath.substr(0, lVolume);
    const bool bRooted = lVolume < sPath.size() && sPath[lVolume] == '\\';
    for (size_t i = 0; i < vParts.size(); ++i) sResolved += (i > 0 || bRooted ? "\\" : "") + vParts[i];
    if (vParts.empty() && bRooted) sResolved += "\\";
    return sResolved;
}

bool IsVolumeRoot(const std::string& sPath) {
    const std::string sResolved = ResolveDots(sPath);
    const size_t lVolume = VolumeLength(sResolved);
    return lVolume > 0 && (sResolved.size() == lVolume || sResolved.substr(lVolume) == "\\");
}

RefusedCharacter FirstRefusedCharacter(const std::string& sText, bool bInDesignerFiles) {
    size_t i = 0;
    while (i < sText.size()) {
        const size_t lBegin = i;
        const int32_t cp = platform::text::NextUtf8(sText, &i);
        const std::string sChar = sText.substr(lBegin, i - lBegin);
        char sCode[16];
        std::snprintf(sCode, sizeof sCode, "U+%04X", static_cast<unsigned>(cp < 0 ? 0xFFFD : cp));
        const std::string sShown = "'" + (cp < 0 ? std::string("?") : sChar) + "' (" + sCode + ")";
        const bool bCodePage =
            cp >= 0 && platform::fs::Cp1252ToUtf8(platform::fs::Utf8ToCp1252(sChar)) == sChar;
        if (bInDesignerFiles && !bCodePage) return {sShown, kDesignerCodePage};
        if (cp < 0 || !jet::dao::HasGeneralSortKey(static_cast<char32_t>(cp)))
            return {sShown, kDatabaseSortOrder};
    }
    return {};
}

LongestName LongestMadeName(const std::string& sPath, const std::string& sName) {
    std::string sFolder = platform::fs::FileSystem::GetFileName(ResolveDots(sPath));
    // The siblings: ".<folder>.staging-<pid>", the journal ".<folder>.commit-<pid>",
    // "<folder>.backup-YYYYMMDD-HHMMSS" and the report of a
    // run that did not complete, "<folder>.Konvertierungsbericht.txt"; inside it the formula project's file.
    const std::vector<std::string> vNames = {
        "." + sFolder + ".staging-4294967295", "." + sFolder + ".commit-4294967295",
        sFolder + ".backup-20261224-081530", sFolder + ".Konvertierungsbericht.txt", sName + " Formula.vbp"};
    LongestName longest;
    for (const std::string& s : vNames) {
        const size_t lLength = platform::fs::HostNameLength(s);
        if (lLength > longest.lLength) longest = {s, lLength};
    }
    return longest;
}

}  // namespace support
