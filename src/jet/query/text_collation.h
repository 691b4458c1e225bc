// jet/query/text_collation.h
// How the engine compares text in criteria and orders it in queries, for text columns in the
// "General" sort order (LCID 1033, version 0) that project databases use.
// Equality is case-blind: both sides are case-folded (ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic), and otherwise compared character for character, so "Müller" is not "Muller".
// Ordering follows the General sort order's levels: letters and digits first, blind to case and to
// accents (apostrophe and hyphen do not count there), then accents, then apostrophes and hyphens;
// trailing spaces do not count. Texts equal on every level are ties, which a query keeps in table
// order. The weights are the text-index codes (jet/index/text_sort_codes.h: ASCII, Latin-1, Latin
// Extended-A, code page 1252); other characters sort after them by their folded code point.
#pragma once

#include <string>
#include <string_view>

namespace jet::query {

// The case-folded form of a UTF-8 text: two texts are equal in a criteria exactly when their folded
// forms are byte-equal. Bytes that are not valid UTF-8 are kept as they are.
std::string FoldCase(std::string_view utf8);
// Appends the folded form to `out` (no allocation beyond out's growth).
void AppendFoldCase(std::string_view utf8, std::string& out);

// Orders two UTF-8 texts as the General sort order does: < 0, 0 (a tie), > 0.
int CompareText(std::string_view a, std::string_view b);

// A byte string whose byte order is CompareText's order (equal keys are ties).
std::string TextSortKey(std::string_view utf8);
// Appends TextSortKey(utf8) to `key`.
void AppendTextSortKey(std::string_view utf8, std::string& key);

}  // namespace jet::query
