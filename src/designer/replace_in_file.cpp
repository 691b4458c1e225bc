// MGlobalFuntions::ReplaceInFile: edits the description part of a copied source file (the form,
// control, page or document description above its first attribute line) through a temporary file.
//
// The edited file is a user's form: it is replaced only by a complete rewrite. The rewrite goes to a
// temporary file beside it (same directory, so same volume and same permissions), which never survives
// the call; when any read or write of the rewrite fails, the file keeps its contents and the call
// returns False with the error reported.
#include <algorithm>
#include <functional>
#include <string_view>

#include "designer/MGlobalFuntions.h"
#include "designer/description_edit.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"

namespace MGlobalFuntions {

namespace {

// The first attribute line of a source file; the description part ends above it.
constexpr std::string_view kAttributeLine = "Attribute VB_Name = \"";

// A text looked for in line after line, each look skipping ahead by the text's own length.
class Needle {
 public:
    explicit Needle(std::string_view sText) : sText_(sText), searcher_(sText_.begin(), sText_.end()) {}
    bool Empty() const { return sText_.empty(); }
    size_t Size() const { return sText_.size(); }
    // Where the text starts in sLine at lFrom or after, npos when it does not.
    size_t In(const std::string& sLine, size_t lFrom = 0) const {
        auto it = std::search(sLine.begin() + static_cast<std::ptrdiff_t>(lFrom), sLine.end(), searcher_);
        return it == sLine.end() ? std::string::npos : static_cast<size_t>(it - sLine.begin());
    }

 private:
    std::string_view sText_;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> searcher_;
};

// The lines rewritten in place; sKey, sFind and sReplace in the file's code page.
void RewriteLines(std::vector<std::string>& vLines, const std::string& sKey, bool bOnce,
                  const std::string& sFind, const std::string& sReplace) {
    const Needle attribute(kAttributeLine), key(sKey), find(sFind);
    for (std::string& sLine : vLines) {
        // Below the description part no line changes: the rest of the file is left unread.
        if (attribute.In(sLine) != std::string::npos) return;
        // An empty key is found in every line that is not empty, as the platform's InStr finds it.
        bool bHasKey = key.Empty() ? !sLine.empty() : key.In(sLine) != std::string::npos;
        size_t lHit = find.Empty() ? std::string::npos : find.In(sLine);
        bool bHasFind = find.Empty() ? !sLine.empty() : lHit != std::string::npos;
        if (!bHasKey || !bHasFind) continue;
        if (!key.Empty()) {
            sLine = sKey + "=" + sReplace;
        } else if (!find.Empty()) {
            // Every occurrence, left to right, as MCopyDesignerFiles::ReplaceAll replaces them.
            std::string sResult;
            size_t lPos = 0;
            for (; lHit != std::string::npos; lHit = find.In(sLine, lPos)) {
                sResult.append(sLine, lPos, lHit - lPos).append(sReplace);
                lPos = lHit + find.Size();
            }
            sLine = sResult.append(sLine, lPos, std::string::npos);
        }
        if (bOnce) return;
    }
}

}  // namespace

std::vector<std::string> EditDescription(std::vector<std::string> vLines, const std::string& sKey, bool bOnce,
                                         const std::string& sFind, const std::string& sReplace) {
    RewriteLines(vLines, platform::fs::Utf8ToCp1252(sKey), bOnce, platform::fs::Utf8ToCp1252(sFind),
                 platform::fs::Utf8ToCp1252(sReplace));
    return vLines;
}

bool ReplaceInFile(std::string sFile, std::string sKey, bool bOnce, std::string sFind, std::string sReplace) {
    return support::ErrorTrap("ReplaceInFile", false, {.lBlanks = 3, .bSilentOn70 = true}, [&] {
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
