// jet/schema/case_folding.h
// Full Unicode case folding of single code points, as object names need it: Jet finds a table or a
// column whatever the case of its name, in every script (Код, КОД and код name one column).
// The table is generated from Unicode's case-folding data by tools/unicode/gen_case_folding.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::schema {

// One code point and what it folds to: one to three code points, unused ones 0.
struct CaseFolding {
    char32_t from;
    char32_t to[3];
};

// Every code point that folds to something other than itself, in code point order.
extern const CaseFolding kCaseFoldings[];
extern const size_t kCaseFoldingCount;

// The folding of `cp`, or nullptr when it folds to itself.
const CaseFolding* FindCaseFolding(char32_t cp);

}  // namespace jet::schema
