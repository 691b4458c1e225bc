// jet/dao/text_compare.h
// Text as the engine's criteria compare it ("Name = 'x'"): without regard to case, character for
// character otherwise. A caller that keeps its own lookup of rows by a text column folds the column's
// values with this and gets exactly the matches FindFirst would.
#pragma once

#include <string>
#include <string_view>

namespace jet::dao {

// Two texts are equal in a criteria exactly when their folded forms are byte-equal.
std::string FoldText(std::string_view utf8);
// Appends the folded form of `utf8` to `out`.
void AppendFoldedText(std::string_view utf8, std::string& out);

}  // namespace jet::dao
