// jet/dao/text_keys.h
// Which characters a text index of a project database can key. The databases sort their text
// indexes in the General order; a character it has no place for (anything outside the Basic
// Multilingual Plane, such as an emoji) makes every insert of a text holding it fail with 3251.
#pragma once

namespace jet::dao {

// True when a text index in the General sort order has a key for the character `code_point`.
bool HasGeneralSortKey(char32_t code_point);

}  // namespace jet::dao
