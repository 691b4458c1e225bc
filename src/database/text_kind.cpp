// database/text_kind.cpp
#include "database/text_kind.h"

namespace MAccessDatabase {

namespace {

// The descriptions below are const, so the changing root name lives here and is reached through
// their sRootName pointers. When a pass finds no root in either database, the previous name stays.
std::string sSystemRootName;
std::string sIndexRootName;

}  // namespace

// Values go by position in TextKind's field order; the six traps share one type, so swapped ones
// still compile. GroupCounts repeats the -100 as its own literal.
const TextKind kSystemTexts{support::Trap::kAddClientSystemTextsToSingle,
                            support::Trap::kReadAllSystemTexts,
                            support::Trap::kAddNewSystemText,
                            support::Trap::kAddSystemTextGroup,
                            support::Trap::kAddSystemText,
                            support::Trap::kEditSystemText,
                            -100,
                            true,
                            &sSystemRootName};

const TextKind kIndexTexts{support::Trap::kAddClientUserTextsToSingle,
                           support::Trap::kReadAllIndexTexts,
                           support::Trap::kAddNewIndexText,
                           support::Trap::kAddIndexTextGroup,
                           support::Trap::kAddIndexText,
                           support::Trap::kEditIndexText,
                           0,
                           false,
                           &sIndexRootName};

// Returns the object itself, not a copy: ReadPassTrees recognises the held kind by comparing
// addresses.
const TextKind& OtherKind(const TextKind& objKind) { return objKind.bSystem ? kIndexTexts : kSystemTexts; }

// Both kinds' rows are in TidxTexts; the suffix only separates the counts, so this is no name for
// a query.
const char* TextTable(const TextKind& objKind) {
    return objKind.bSystem ? "TidxTexts (Systemtexte)" : "TidxTexts (Benutzertexte)";
}

}  // namespace MAccessDatabase
