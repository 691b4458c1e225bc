// jet/query/select_statement.h
// The SQL subset queries are written in:
//   SELECT * | column [, column]... FROM table [WHERE criteria] [ORDER BY column [ASC|DESC] [, ...]] [;]
// Keywords are case-blind; columns may be qualified by the table ("TidxGroups.Name") or bracketed;
// the criteria are those of criteria.h. Anything outside this subset is refused: 3131 for a FROM
// clause we do not take (joins, several tables, a missing name), 3075 for everything else, each with
// the position in detail(); nothing is guessed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "jet/query/criteria.h"
#include "jet/result.h"

namespace jet::query {

struct ColumnName {
    std::string table;  // qualifier, empty when none
    std::string column;
    size_t position = 0;
};

struct OrderTerm {
    ColumnName column;
    bool descending = false;
};

struct SelectStatement {
    std::string table;
    bool all_columns = false;         // SELECT *
    std::vector<ColumnName> columns;  // the select list otherwise, in its order
    std::optional<Criteria> where;
    std::vector<OrderTerm> order_by;
};

// True when `source` is meant as SQL (its first word is SELECT) rather than a table name.
bool LooksLikeSelect(std::string_view source);

Result<SelectStatement> ParseSelect(std::string_view sql);

}  // namespace jet::query
