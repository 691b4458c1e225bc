// database/merge_languages.cpp
// AddNewLanguagesToSingle: the client's languages that the single database lacks.
#include <cstdint>
#include <string>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "jet/dao/field.h"
#include "jet/dao/table_def.h"
#include "support/ErrorTrap.h"
#include "support/run_counts.h"

namespace MAccessDatabase {

namespace {

// A language's keyboard layout and font. They are kept as two texts rather than joined with "|":
// a layout that contains "|" could not be taken apart again and would lose part of itself to the font.
struct LanguageItem {
    std::string sKBLayout;
    std::string sFont;
};

using LanguageMap = support::Dictionary<int32_t, LanguageItem>;

// Every row of the set, by LCID in row order. A second row with the same LCID is an error.
void ReadLanguages(jet::dao::Recordset& rs, LanguageMap& dicLanguages) {
    for (; !rs.AtEOF(); rs.MoveNext()) {
        dicLanguages.Add(
            rs.Fields("LCID").Value().AsLong(),
            LanguageItem{FieldText(rs.Fields("KBLayout").Value()), FieldText(rs.Fields("Font").Value())});
    }
}

// Appends the text column sColumn (255 characters) to sTable, then sets its properties in this order.
void AddLanguageColumn(const char* sTable, const std::string& sColumn, bool bAllowZeroLength, bool bRequired,
                       const jet::dao::Variant& vDefault) {
    jet::dao::TableDef tdf = mdbSingle.TableDefs(sTable);
    tdf.GetFields().Append(tdf.CreateField(sColumn, jet::dao::dbText, 255));
    jet::dao::Field fld = tdf.GetFields()(sColumn);
    fld.SetAllowZeroLength(bAllowZeroLength);
    fld.SetRequired(bRequired);
    fld.SetDefaultValue(vDefault);
}

}  // namespace

bool AddNewLanguagesToSingle() {
    return support::ErrorTrap(support::Trap::kAddNewLanguagesToSingle, false, [] {
        LanguageMap dicSingle;
        LanguageMap dicClient;
        // The single set stays open: the new languages' rows are added through it.
        jet::dao::Recordset rsSingle = mdbSingle.OpenRecordset(TcfgLanguages, jet::dao::dbOpenDynaset);
        ReadLanguages(rsSingle, dicSingle);
        jet::dao::Recordset rsClient = mdbClient.OpenRecordset(TcfgLanguages, jet::dao::dbOpenDynaset);
        ReadLanguages(rsClient, dicClient);
        rsClient.Close();

        for (int32_t lLCID : dicClient.Keys()) {
            // A language both hold keeps the single database's definition, whatever the choice.
            if (dicSingle.Exists(lLCID)) continue;
            const LanguageItem& objItem = dicClient.at(lLCID);
            const std::string sColumn = "L" + std::to_string(lLCID);
            mdicNewLanguages.Add(sColumn, "");

            rsSingle.AddNew();
            rsSingle.Fields("LCID") = jet::dao::Variant(lLCID);
            rsSingle.Fields("KBLayout") = jet::dao::Variant(objItem.sKBLayout);
            rsSingle.Fields("Font") = jet::dao::Variant(objItem.sFont);
            rsSingle.Update();

            // Texts may be empty in a language; font classes and text flags always carry a value.
            AddLanguageColumn(TidxTexts, sColumn, true, false, jet::dao::Variant(std::string()));
            AddLanguageColumn(TidxTextFlags, sColumn, false, true, jet::dao::Variant(0));
            AddLanguageColumn(TidxFontClasses, sColumn, false, true, jet::dao::Variant(0));
            support::CountEntry(TcfgLanguages, support::Change::kAdded, sColumn);
        }
        rsSingle.Close();
        return true;
    });
}

}  // namespace MAccessDatabase
