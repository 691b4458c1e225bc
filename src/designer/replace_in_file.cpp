// MGlobalFuntions::ReplaceInFile: edits the description part of a copied source file (the form,
// control, page or document description above its first attribute line) through a temporary file.
//
// The edited file is a user's form: it is replaced only by a complete rewrite. The rewrite goes to a
// temporary file beside it (same directory, so same volume and same permissions), which never survives
// the call; when any read or write of the rewrite fails, the file keeps its contents and the call
// returns False with the error reported.
#include "designer/MGlobalFuntions.h"
#include "designer/description_edit.h"
#include "designer/designer_text.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"

namespace MGlobalFuntions {

namespace {

// The first attribute line of a source file; the description part ends above it.
constexpr const char* kAttributeLine = "Attribute VB_Name = \"";

// The rewritten lines; sKey, sFind and sReplace in the file's code page.
std::vector<std::string> RewriteLines(const std::vector<std::string>& vLines, const std::string& sKey,
                                      bool bOnce, const std::string& sFind, const std::string& sReplace) {
    std::vector<std::string> vResult;
    vResult.reserve(vLines.size());
    bool bStop = false;
    for (const std::string& sLine : vLines) {
        if (sLine.find(kAttributeLine) != std::string::npos) bStop = true;
        // An empty key is found in every line that is not empty, as the platform's InStr finds it.
        bool bHasKey = sKey.empty() ? !sLine.empty() : sLine.find(sKey) != std::string::npos;
        bool bHasFind = sFind.empty() ? !sLine.empty() : sLine.find(sFind) != std::string::npos;
        if (!bStop && bHasKey && bHasFind) {
            vResult.push_back(sKey.empty() ? MCopyDesignerFiles::ReplaceAll(sLine, sFind, sReplace)
                                           : sKey + "=" + sReplace);
            if (bOnce) bStop = true;
        } else {
            vResult.push_back(sLine);
        }
    }
    return vResult;
}

}  // namespace

std::vector<std::string> EditDescription(const std::vector<std::string>& vLines, const std::string& sKey,
                                         bool bOnce, const std::string& sFind, const std::string& sReplace) {
    return RewriteLines(vLines, platform::fs::Utf8ToCp1252(sKey), bOnce, platform::fs::Utf8ToCp1252(sFind),
                        platform::fs::Utf8ToCp1252(sReplace));
}

bool ReplaceInFile(std::string sFile, std::string sKey, bool bOnce, std::string sFind, std::string sReplace) {
    return support::ErrorTrap(support::Trap::kReplaceInFile, false, {.lBlanks = 3, .bSilentOn70 = true}, [&] {
        auto& fso = platform::fs::FileSystem::Instance();
        if (!fso.FileExists(sFile)) return false;
        SchreibschutzAufheben(sFile);

        std::vector<std::string> vNewLines =
            EditDescription(fso.ReadLines(sFile), sKey, bOnce, sFind, sReplace);
        // The file system writes the new lines to a temporary file beside sFile and renames it over
        // sFile only once every byte is on disk; a failed write (disk full) raises here with sFile
        // untouched and the temporary file gone. The file keeps its attributes (hidden stays hidden).
        fso.WriteLines(sFile, vNewLines);
        return true;
    });
}

}  // namespace MGlobalFuntions
