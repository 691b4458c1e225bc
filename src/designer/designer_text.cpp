/*
 * Compares, trims and replaces text byte by byte, independent of the locale.
 */
#include "designer/designer_text.h"

namespace MCopyDesignerFiles {

namespace {
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool IsSameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

std::string TrimBlanks(const std::string& s) {
    size_t lStart = s.find_first_not_of(' ');
    // Blanks alone give an empty string; tabs are kept.
    if (lStart == std::string::npos) return {};
    size_t lEnd = s.find_last_not_of(' ');
    return s.substr(lStart, lEnd - lStart + 1);
}

std::string ReplaceAll(const std::string& s, const std::string& sFind, const std::string& sReplace) {
    // An empty sFind would match without moving lPos on, and the loop would never end.
    if (sFind.empty()) return s;
    std::string sResult;
    size_t lPos = 0;
    for (size_t lHit = s.find(sFind); lHit != std::string::npos; lHit = s.find(sFind, lPos)) {
        sResult.append(s, lPos, lHit - lPos);
        sResult += sReplace;
        // Resuming behind the match in s leaves inserted text unscanned: "a" to "aa" turns "aba"
        // into "aabaa".
        lPos = lHit + sFind.size();
    }
    sResult.append(s, lPos, std::string::npos);
    return sResult;
}

}  // namespace MCopyDesignerFiles
