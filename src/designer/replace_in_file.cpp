// MGlobalFuntions::ReplaceInFile: edits the description part of a copied source file (the form,
// control, page or document description above its first attribute line) through a temporary file.
//
// The edited file is a user's form: it is replaced only by a complete rewrite. The rewrite goes to a
// temporary file beside it (same directory, so same volume and same permissions), which never survives
// the call; when any read or write of the rewrite fails, the file keeps its contents and the call
// returns False with the error reported.
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include "designer/MGlobalFuntions.h"
#include "designer/description_edit.h"
#include "platform/fs/file_system.h"
#include "platform/text/lines.h"
#include "support/ErrorTrap.h"

namespace MGlobalFuntions {

namespace {

// The first attribute line of a source file; the description part ends above it.
constexpr std::string_view kAttributeLine = "Attribute VB_Name = \"";

// A text looked for in line after line, each look skipping ahead by the text's own length.
class Needle {
 public:
    explicit Needle(std::string_view sText) : sText_(sText), objSearcher_(sText_.begin(), sText_.end()) {}
    bool Empty() const { return sText_.empty(); }
    size_t Size() const { return sText_.size(); }
    // Where the text starts in sLine at lFrom or after, npos when it does not.
    size_t In(std::string_view sLine, size_t lFrom = 0) const {
        auto it = std::search(sLine.begin() + static_cast<std::ptrdiff_t>(lFrom), sLine.end(), objSearcher_);
        return it == sLine.end() ? std::string_view::npos : static_cast<size_t>(it - sLine.begin());
    }

 private:
    std::string_view sText_;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> objSearcher_;
};

// One edit going down the lines of one file. It looks at its own texts where they lie, so it stays
// where it was made.
class LineEdit {
 public:
    explicit LineEdit(const DescriptionEdit& edit)
        : sKey_(platform::fs::Utf8ToCp1252(edit.sKey)),
          sFind_(platform::fs::Utf8ToCp1252(edit.sFind)),
          sReplace_(platform::fs::Utf8ToCp1252(edit.sReplace)),
          bOnce_(edit.bOnce),
          objAttribute_(kAttributeLine),
          objKey_(sKey_),
          objFind_(sFind_) {}
    LineEdit(const LineEdit&) = delete;
    LineEdit& operator=(const LineEdit&) = delete;

    // Past the description part, or past its one change: no further line changes.
    bool Done() const { return bDone_; }
    // True when the edit changes sLine, the new line then in sChanged (which sLine must not view).
    bool Apply(std::string_view sLine, std::string& sChanged) {
        if (bDone_) return false;
        if (objAttribute_.In(sLine) != std::string_view::npos) {
            bDone_ = true;
            return false;
        }
        // An empty key is found in every line that is not empty, as the platform's InStr finds it.
        bool bHasKey = objKey_.Empty() ? !sLine.empty() : objKey_.In(sLine) != std::string_view::npos;
        size_t lHit = objFind_.Empty() ? std::string_view::npos : objFind_.In(sLine);
        bool bHasFind = objFind_.Empty() ? !sLine.empty() : lHit != std::string_view::npos;
        if (!bHasKey || !bHasFind) return false;
        if (bOnce_) bDone_ = true;
        if (!objKey_.Empty()) {
            sChanged = sKey_ + "=" + sReplace_;
            return true;
        }
        if (objFind_.Empty()) return false;  // nothing to replace
        // Every occurrence, left to right, as MCopyDesignerFiles::ReplaceAll replaces them.
        sChanged.clear();
        size_t lPos = 0;
        for (; lHit != std::string_view::npos; lHit = objFind_.In(sLine, lPos)) {
            sChanged.append(sLine.substr(lPos, lHit - lPos)).append(sReplace_);
            lPos = lHit + objFind_.Size();
        }
        sChanged.append(sLine.substr(lPos));
        return true;
    }

 private:
    const std::string sKey_, sFind_, sReplace_;
    const bool bOnce_;
    const Needle objAttribute_, objKey_, objFind_;
    bool bDone_ = false;
};

}  // namespace

std::vector<std::string> EditDescription(std::vector<std::string> vLines, const std::string& sKey, bool bOnce,
                                         const std::string& sFind, const std::string& sReplace) {
    LineEdit edit({sKey, bOnce, sFind, sReplace});
    std::string sChanged;
    // Below the description part no line changes: the rest of the lines is left unread.
    for (auto it = vLines.begin(); it != vLines.end() && !edit.Done(); ++it) {
        if (edit.Apply(*it, sChanged)) it->swap(sChanged);
    }
    return vLines;
}

std::string EditDescriptionText(std::string_view sBytes, const std::vector<DescriptionEdit>& vEdits) {
    std::string sText;
    EditDescriptionText(sBytes, vEdits, sText);
    return sText;
}

void EditDescriptionText(std::string_view sBytes, const std::vector<DescriptionEdit>& vEdits,
                         std::string& sText) {
    std::vector<std::unique_ptr<LineEdit>> vLineEdits;
    for (const DescriptionEdit& edit : vEdits) vLineEdits.push_back(std::make_unique<LineEdit>(edit));
    // Each edit writes its change into a buffer of its own: the next one reads it from there.
    std::vector<std::string> vChanged(vLineEdits.size());
    sText.clear();
    sText.reserve(sBytes.size() + sBytes.size() / 32 + 2);
    platform::text::ForEachLine(sBytes, [&](std::string_view sLine) {
        for (size_t i = 0; i < vLineEdits.size(); ++i) {
            if (vLineEdits[i]->Apply(sLine, vChanged[i])) sLine = vChanged[i];
        }
        sText.append(sLine).append("\r\n");
    });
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
