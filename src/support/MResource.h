// support/MResource.h
// Message lookup, entry adding and form localisation over the message table gcolMessages
// (support/MGlobalVars.h), whose contents MResourceTable::FillMessageTable loads.
//
// Stored texts use the lookup's escapes: "\\" shows one backslash, "\@" an "@", "\n" a line feed,
// "\t" a tab, and a backslash before anything else vanishes (the character after it stays). "@n@"
// is replaced by parameter n (counted from 1); a single "@" without a partner vanishes. Parameters
// are inserted as they are: an "@" or a backslash inside one is not looked at again.
//
// Language column: SelectLanguage maps a locale id to the column lookups use. German locales
// (1031 and every other id whose primary language is German, lLCID & 0x3FF == 7) and every locale not
// named here take column 0, the German texts; any English locale (lLCID & 0x3FF == 9) takes column 1.
// Column 0 is what the wizard's messages are written for; an empty text in column 1 falls back to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/dao/variant.h"

namespace platform::ui {
class Form;
}

namespace MResource {

// The text of message `lId` with its placeholders filled from `vParams`; "@" and the id when the
// table has no text for it. Never raises an error.
std::string GetMessage(int32_t lId, const std::vector<jet::dao::Variant>& vParams = {});
// Adds an entry (one text per language column) under the key "R" & lId; an id that is present
// already keeps its entry. Never raises an error.
void AddMessage(int32_t lId, const std::vector<std::string>& vTexts);
// Sets the form's caption and the captions of its controls (list view column headers and tab strip
// tabs included) to the messages whose numbers stand in their Tags. Never raises an error; a Tag
// that is no number, or a control without a caption, is skipped.
void LocalizeForm(platform::ui::Form& frm);

// The column the rule above gives for `lLCID`.
int32_t LanguageColumnOf(int32_t lLCID);
// Stores `lLCID` in glLCID and its column in glLanguage, and sets the language of the error
// descriptions from it (platform/error_texts.h: German for a German locale, else English).
void SelectLanguage(int32_t lLCID);

}  // namespace MResource
