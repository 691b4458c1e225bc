// database/system_values.cpp
// The single database's system values and formula settings, rewritten for the single project.
// Nothing here is read from the client database.
#include <string>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "platform/text/case.h"
#include "support/ErrorTrap.h"

namespace MAccessDatabase {

namespace {

// Bytes of the UTF-8 character that starts at lAt.
size_t CharBytes(const std::string& sText, size_t lAt) {
    unsigned char c = static_cast<unsigned char>(sText[lAt]);
    size_t lBytes = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return lAt + lBytes <= sText.size() ? lBytes : sText.size() - lAt;
}

// Whether the character at lAt can be part of a designer project's name, the first half of a
// reference "Project.Class": letters (German and other non-ASCII ones included), digits, underscore.
bool IsNameCharacter(const std::string& sText, size_t lAt) {
    unsigned char c = static_cast<unsigned char>(sText[lAt]);
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           c == '_';
}

// sText with sOld replaced by sNew wherever sOld (compared without regard to case) begins a
// reference: at the start of the text or after a character that cannot be part of a project name.
// "OtherServer.Calc" names another project and keeps its text when sOld is "Server.".
std::string ReplaceReferencePrefix(const std::string& sText, const std::string& sOld,
                                   const std::string& sNew) {
    if (sOld.empty()) return sText;
    const size_t lOldChars = platform::text::CharCount(sOld);
    std::string sResult;
    sResult.reserve(sText.size());
    bool bAtBoundary = true;
    size_t lAt = 0;
    while (lAt < sText.size()) {
        if (bAtBoundary) {
            // The candidate spans as many characters as the old prefix (case mapping may change bytes).
            size_t lEnd = lAt;
            size_t lChars = 0;
            while (lEnd < sText.size() && lChars < lOldChars) {
                lEnd += CharBytes(sText, lEnd);
                ++lChars;
            }
            if (lChars == lOldChars && SameText(sText.substr(lAt, lEnd - lAt), sOld)) {
                sResult += sNew;
                lAt = lEnd;
                // The prefix ends with ".", which cannot be part of a name.
                bAtBoundary = true;
                continue;
            }
        }
        const size_t lBytes = CharBytes(sText, lAt);
        bAtBoundary = !IsNameCharacter(sText, lAt);
        sResult.append(sText, lAt, lBytes);
        lAt += lBytes;
    }
    return sResult;
}

}  // namespace

bool EditiereSystemInfo(jet::dao::Recordset& rs, std::string sSection, std::string sEntry,
                        std::string sValue) {
    return support::ErrorTrap(support::Trap::kEditiereSystemInfo, false, kThreeBlanks, [&] {
        rs.FindFirst("Section=" + QuotedText(sSection) + " AND Entry=" + QuotedText(sEntry));
        // A missing setting is not created.
        if (rs.NoMatch()) return false;
        rs.Edit();
        rs.Fields("Value") = jet::dao::Variant(sValue);
        rs.Update();
        return true;
    });
}

bool ChangeSystemValues() {
    return support::ErrorTrap(support::Trap::kChangeSystemValues, false, [] {
        jet::dao::Recordset& rs = RegisteredSet(mdicSingleTables, TcfgSystem);
        EditiereSystemInfo(rs, "Global", "ProjectName", msSingleName);
        EditiereSystemInfo(rs, "Global", "ProjectPath", msSinglePath);
        EditiereSystemInfo(rs, "Global", "ProjectType", "Single");
        EditiereSystemInfo(rs, "Global", "ProjectTemplate", "Single2");
        EditiereSystemInfo(rs, "Global", "ProjectTemplate2", "Single2");
        // The group project written beside the designer projects, without its directory.
        EditiereSystemInfo(rs, "Global", "DesignerProject", msSingleName + ".vbg");
        return true;
    });
}

bool ChangeFormulaValues() {
    return support::ErrorTrap(support::Trap::kChangeFormulaValues, false, kThreeBlanks, [] {
        // The server's designer project becomes the single project's formula project.
        const std::string sOldPrefix = msServerName + ".";
        const std::string sNewPrefix = msSingleName + "_" + "Formula" + ".";

        jet::dao::Recordset& rsSystem = RegisteredSet(mdicSingleTables, TcfgSystem);
        if (!rsSystem.AtEOF()) rsSystem.MoveFirst();
        for (; !rsSystem.AtEOF(); rsSystem.MoveNext()) {
            if (SameText(FieldText(rsSystem.Fields("Section").Value()), "FormulaComponents")) {
                // A Null Entry cannot be taken as text and ends the stage here.
                const std::string sEntry = rsSystem.Fields("Entry").Value().AsText();
                rsSystem.Edit();
                rsSystem.Fields("Entry") =
                    jet::dao::Variant(ReplaceReferencePrefix(sEntry, sOldPrefix, sNewPrefix));
                rsSystem.Update();
            }
            LetWindowsWork();
        }

        jet::dao::Recordset& rsFormulas = RegisteredSet(mdicSingleTables, TvbfFormulas);
        if (!rsFormulas.AtEOF()) rsFormulas.MoveFirst();
        for (; !rsFormulas.AtEOF(); rsFormulas.MoveNext()) {
            const std::string sProgID = rsFormulas.Fields("ProgID").Value().AsText();
            rsFormulas.Edit();
            rsFormulas.Fields("ProgID") =
                jet::dao::Variant(ReplaceReferencePrefix(sProgID, sOldPrefix, sNewPrefix));
            rsFormulas.Update();
            LetWindowsWork();
        }
        return true;
    });
}

}  // namespace MAccessDatabase
