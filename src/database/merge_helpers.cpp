// database/merge_helpers.cpp
#include "database/merge_helpers.h"

#include "platform/error.h"
#include "platform/text/case.h"
#include "platform/ui/ui.h"
#include "support/side_by_side.h"
#include "support/stop_request.h"

namespace MAccessDatabase {

std::string QuotedText(const std::string& sValue) {
    std::string sQuoted = "'";
    sQuoted.reserve(sValue.size() + 2);
    for (char c : sValue) {
        sQuoted += c;
        // The doubled quote keeps the literal from ending early: O'Neil becomes 'O''Neil', which a
        // search reads as the one name.
        if (c == '\'') sQuoted += '\'';
    }
    sQuoted += '\'';
    return sQuoted;
}

std::vector<std::string> SplitText(const std::string& sText, const std::string& sSeparator) {
    std::vector<std::string> vParts;
    // Without this return the loop would give one empty part for an empty text. A text without the
    // separator still gives one part, itself.
    if (sText.empty()) return vParts;
    size_t lStart = 0;
    for (;;) {
        size_t lAt = sText.find(sSeparator, lStart);
        if (lAt == std::string::npos) {
            vParts.push_back(sText.substr(lStart));
            return vParts;
        }
        vParts.push_back(sText.substr(lStart, lAt - lStart));
        // The step covers the separator's full byte length, two for U+0081, so no part begins
        // inside it. A separator at the end leaves a last empty part.
        lStart = lAt + sSeparator.size();
    }
}

std::string FieldText(const jet::dao::Variant& vValue) {
    return vValue.IsNull() ? std::string() : vValue.AsText();
}

std::string LowerText(const std::string& sText) { return platform::text::LowerCase(sText); }

void LowerTextInto(std::string_view sText, std::string& sOut) { platform::text::LowerCaseInto(sText, sOut); }

bool SameText(std::string_view sA, std::string_view sB) { return platform::text::EqualsCaseBlind(sA, sB); }

bool IsLanguageColumn(const std::string& sName) {
    return !sName.empty() && (sName[0] == 'L' || sName[0] == 'l');
}

bool IsIdColumn(const std::string& sName) {
    // The length is tested first, so both index reads stay within the name.
    return sName.size() == 2 && (sName[0] == 'I' || sName[0] == 'i') && (sName[1] == 'D' || sName[1] == 'd');
}

jet::dao::Recordset& RegisteredSet(RecordsetRegistry& dicTables, const std::string& sTable) {
    jet::dao::Recordset* rs = dicTables.Find(sTable);
    if (rs == nullptr) throw platform::Error(platform::ErrorNumber::kObjectRequired, "Object required");
    return *rs;
}

// Must run before the row is edited, while rsSingle still holds the old values. MergeFlatTable
// counts a row as kept when sAfter comes back empty.
void DescribeChanges(jet::dao::Recordset& rsClient, jet::dao::Recordset& rsSingle, bool bOnlyNewLanguages,
                     bool bNullAsZero, std::string& sBefore, std::string& sAfter) {
    sBefore.clear();
    sAfter.clear();
    jet::dao::Fields colFields = rsClient.GetFields();
    for (int32_t i = 0; i < colFields.Count(); ++i) {
        jet::dao::Field fld = colFields[i];
        if (IsIdColumn(fld.Name())) continue;
        if (bOnlyNewLanguages && !mdicNewLanguages.Exists(fld.Name())) continue;
        const jet::dao::Variant& vNew = fld.Value();
        // Matches what Written stores, so the report shows the value that is saved.
        const std::string sNew = vNew.IsNull() && bNullAsZero ? "0" : FieldText(vNew);
        const std::string sOld = FieldText(rsSingle.Fields(fld.Name()).Value());
        // The comparison is on text, so Null and an empty text count as equal. With bNullAsZero,
        // an old Null against a client Null differs and is reported as "Name=" and "Name=0".
        if (sOld == sNew) continue;
        sBefore += (sBefore.empty() ? "" : "; ") + fld.Name() + "=" + sOld;
        // The column name is written even for an empty new value, so sAfter is never empty after a
        // difference.
        sAfter += (sAfter.empty() ? "" : "; ") + fld.Name() + "=" + sNew;
    }
}

void LetWindowsWork() {
    // Work running beside another piece off the window thread leaves the window system alone.
    if (!support::WindowsWorkHeld()) platform::ui::Current().DoEvents();
    // A stop asked for from outside ends the stage here, as an error its trap reports.
    support::StopPoint();
}

}  // namespace MAccessDatabase
