// jet/schema/names.h
// Object names (tables, columns, indexes) compare without regard to case, as Jet compares them:
// ASCII and the Latin-1 letters (Ä/ä, Ö/ö, Ü/ü, ...) fold; other characters compare as they are.
#pragma once

#include <string>

namespace jet::schema {

// True when the two UTF-8 names are the same but for case.
bool NamesEqual(const std::string& a, const std::string& b);
// The name folded to lower case (ASCII and Latin-1), as a key for lookups.
std::string FoldName(const std::string& name);

}  // namespace jet::schema
