// database/merge_fonts.cpp
// The flat tables: fonts, font classes and text flags, merged row by row from the client. A row the
// single database lacks is added; a row both hold follows the data-precedence choice.
#include <string>

#include "database/MAccessDatabase.h"
#include "database/merge_helpers.h"
#include "database/module_state.h"
#include "support/ErrorTrap.h"
#include "support/run_counts.h"
#include "support/run_progress.h"

namespace MAccessDatabase {

namespace {

// How one table treats a row that both databases hold.
struct FlatRules {
    const char* sTable;
    // Fonts: a present font is overwritten (client data kept) or not even edited (server data kept).
    // Font classes, text flags: the row is always edited and saved, with server data kept only in the
    // columns of the languages the merge added.
    bool bEditAlways;
    // Font classes store 0 where the client has Null when overwriting an existing row.
    bool bNullAsZero;
    // Font classes and text flags yield once per client row.
    bool bYield;
};

jet::dao::Variant Written(const jet::dao::Variant& vValue, bool bNullAsZero) {
    return vValue.IsNull() && bNullAsZero ? jet::dao::Variant(0) : vValue;
}

// Copies the client's current row into the single set's row being added or edited, column by column
// under the client's names. The single database numbers its own rows, so ID is never copied.
void CopyClientRow(jet::dao::Recordset& rsClient, jet::dao::Recordset& rsSingle, bool bNullAsZero) {
    jet::dao::Fields colFields = rsClient.GetFields();
    const int32_t lCount = colFields.Count();
    for (int32_t i = 0; i < lCount; ++i) {
        jet::dao::Field fld = colFields[i];
        if (IsIdColumn(fld.Name())) continue;
        rsSingle.Fields(fld.Name()) = Written(fld.Value(), bNullAsZero);
    }
}

// With server data kept: only the columns the language merge added take the client's values.
void CopyNewLanguages(jet::dao::Recordset& rsClient, jet::dao::Recordset& rsSingle, bool bNullAsZero) {
    jet::dao::Fields colFields = rsClient.GetFields();
    const int32_t lCount = colFields.Count();
    for (int32_t i = 0; i < lCount; ++i) {
        jet::dao::Field fld = colFields[i];
        if (!mdicNewLanguages.Exists(fld.Name())) continue;
        rsSingle.Fields(fld.Name()) = Written(fld.Value(), bNullAsZero);
    }
}

template <typename Criteria>
bool MergeFlatTable(const FlatRules& objRules, Criteria fnCriteria) {
    jet::dao::Recordset& rsClient = RegisteredSet(mdicClientTables, objRules.sTable);
    jet::dao::Recordset& rsSingle = RegisteredSet(mdicSingleTables, objRules.sTable);
    // The pass starts where OpenRecorsets left the client set: on its first row, or at its end
    // when the table is empty. No other stage reads these tables.
    const int64_t lTotal = rsClient.RecordCount();
    int64_t lDone = 0;
    for (; !rsClient.AtEOF(); rsClient.MoveNext()) {
        support::RowsDone(++lDone, lTotal);
        const std::string sCriteria = fnCriteria(rsClient);
        rsSingle.FindFirst(sCriteria);
        if (rsSingle.NoMatch()) {
            // A new row takes every value as it is, Null included, whatever the choice.
            rsSingle.AddNew();
            CopyClientRow(rsClient, rsSingle, false);
            rsSingle.Update();
            support::CountEntry(objRules.sTable, support::Change::kAdded, sCriteria);
            if (objRules.bYield) LetWindowsWork();
            continue;
        }
        // What the choice changes in the row, for the report, before the row is changed.
        std::string sBefore, sAfter;
        if (objRules.bEditAlways || mbKeepClientData)
            DescribeChanges(rsClient, rsSingle, !mbKeepClientData, objRules.bNullAsZero, sBefore, sAfter);
        if (objRules.bEditAlways) {
            rsSingle.Edit();
            if (mbKeepClientData) {
                CopyClientRow(rsClient, rsSingle, objRules.bNullAsZero);
            } else {
                CopyNewLanguages(rsClient, rsSingle, objRules.bNullAsZero);
            }
            rsSingle.Update();
        } else if (mbKeepClientData) {
            rsSingle.Edit();
            CopyClientRow(rsClient, rsSingle, false);
            rsSingle.Update();
        }
        support::CountEntry(objRules.sTable,
                            sAfter.empty() ? support::Change::kKept : support::Change::kOverwritten,
                            sCriteria, sBefore, sAfter);
        if (objRules.bYield) LetWindowsWork();
    }
    return true;
}

std::string NameCriteria(jet::dao::Recordset& rs) {
    return "Name = " + QuotedText(FieldText(rs.Fields("Name").Value()));
}

}  // namespace

bool AddClientFontsToSingle() {
    return support::ErrorTrap(support::Trap::kAddClientFontsToSingle, false, [] {
        return MergeFlatTable(FlatRules{TidxFonts, false, false, false}, NameCriteria);
    });
}

bool AddClientFontClassesToSingle() {
    return support::ErrorTrap(support::Trap::kAddClientFontClassesToSingle, false, [] {
        return MergeFlatTable(FlatRules{TidxFontClasses, true, true, true}, NameCriteria);
    });
}

bool AddTextFlagsToSingle() {
    return support::ErrorTrap(support::Trap::kAddTextFlagsToSingle, false, [] {
        // A Null TextID leaves the criteria incomplete; the search reports it and ends the pass.
        return MergeFlatTable(FlatRules{TidxTextFlags, true, false, true}, [](jet::dao::Recordset& rs) {
            return "TextID = " + FieldText(rs.Fields("TextID").Value());
        });
    });
}

}  // namespace MAccessDatabase
