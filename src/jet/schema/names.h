// jet/schema/names.h
// Object names (tables, columns, indexes) compare without regard to case, as Jet compares them, in
// every script: names are equal when their full Unicode case foldings are (Код = КОД = код,
// Straße = STRASSE). Invalid UTF-8 compares byte by byte.
#pragma once

#include <string>

namespace jet::schema {

// True when the two UTF-8 names are the same but for case.
bool NamesEqual(const std::string& a, const std::string& b);
// The name case-folded, as a key for lookups: two names are equal exactly when their keys are.
std::string FoldName(const std::string& name);

}  // namespace jet::schema
