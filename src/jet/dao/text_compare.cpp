#include "jet/dao/text_compare.h"

#include "jet/query/text_collation.h"

namespace jet::dao {

std::string FoldText(std::string_view utf8) { return query::FoldCase(utf8); }

void AppendFoldedText(std::string_view utf8, std::string& out) { query::AppendFoldCase(utf8, out); }

}  // namespace jet::dao
