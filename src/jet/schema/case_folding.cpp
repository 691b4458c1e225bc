/*
 * Binary-searches the folding table, which must stay sorted by `from`; the final equality test
 * rejects a mere next-higher neighbour.
 */
#include "jet/schema/case_folding.h"

#include <algorithm>

namespace jet::schema {

const CaseFolding* FindCaseFolding(char32_t cp) {
    const CaseFolding* end = kCaseFoldings + kCaseFoldingCount;
    const CaseFolding* it =
        std::lower_bound(kCaseFoldings, end, cp, [](const CaseFolding& f, char32_t c) { return f.from < c; });
    return it != end && it->from == cp ? it : nullptr;
}

}  // namespace jet::schema
