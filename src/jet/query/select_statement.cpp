/*
 * Parses a SELECT on a single table into a SelectStatement by walking the tokens of Tokenize from
 * left to right with one shared index, pos. ParseColumn and ParseCriteria take pos by reference
 * and move it past what they read, so each clause starts where the last one stopped. The list ends
 * with a kEnd token and pos moves only past tokens already recognized, which keeps tokens[pos] in
 * range. The first mismatch ends the parse with an error.
 */
#include "jet/query/select_statement.h"

namespace jet::query {
namespace {

// Includes words this parser has no support for, such as DISTINCT, TOP and JOIN. Because they are
// not names, "SELECT DISTINCT Name" fails at DISTINCT itself instead of taking it for a column and
// failing at the next word.
bool IsKeyword(const Token& t) {
    for (const char* word :
         {"SELECT",   "FROM", "WHERE", "ORDER", "BY",   "AND",   "OR", "NOT",   "AS",     "ASC",   "DESC",
          "DISTINCT", "TOP",  "JOIN",  "INNER", "LEFT", "RIGHT", "ON", "GROUP", "HAVING", "UNION", "INTO"})
        if (t.IsWord(word)) return true;
    return false;
}

// Brackets lift the keyword test, so a column called Order can be written as [Order].
bool IsName(const Token& t) {
    return t.kind == Token::Kind::kBracketed || (t.kind == Token::Kind::kWord && !IsKeyword(t));
}

std::string Describe(const Token& t) {
    if (t.kind == Token::Kind::kEnd) return "the end of the text";
    if (t.kind == Token::Kind::kText) return "a quoted text";
    if (t.kind == Token::Kind::kBracketed) return "[" + t.text + "]";
    return "'" + t.text + "'";
}

// Trouble after FROM has an error number of its own, apart from that of SyntaxError.
Status FromClauseError(std::string_view sql, const Token& t, const std::string& what) {
    return Status::Error(ErrorNumber::kFromClauseSyntax, "at character " + std::to_string(t.position) + ": " +
                                                             what + ", found " + Describe(t) + " in '" +
                                                             std::string(sql) + "'");
}

// A column name, optionally qualified.
Result<ColumnName> ParseColumn(std::string_view sql, const std::vector<Token>& tokens, size_t& pos,
                               const char* where) {
    const Token& first = tokens[pos];
    if (!IsName(first))
        return SyntaxError(sql, first.position,
                           std::string("expected a column name ") + where + ", found " + Describe(first));
    // The position stays that of the first token even when a qualifier is found, so for T.Name it
    // points at T.
    ColumnName name{{}, first.text, first.position};
    ++pos;
    if (tokens[pos].IsSymbol('.')) {
        ++pos;
        const Token& second = tokens[pos];
        if (!IsName(second)) return SyntaxError(sql, second.position, "expected a column name after '.'");
        // What was read as the column was the qualifier. Only one is taken: in A.B.C the second
        // '.' is left at pos, where the caller rejects it.
        name.table = name.column;
        name.column = second.text;
        ++pos;
    }
    return name;
}

}  // namespace

// A cheap test on the characters, without tokenizing. The character after SELECT decides:
// "SELECT*" and "select [ID]" pass, while a name such as "Selections" does not, because an 'i'
// follows. The word alone also passes.
bool LooksLikeSelect(std::string_view source) {
    size_t i = 0;
    while (i < source.size() &&
           (source[i] == ' ' || source[i] == '\t' || source[i] == '\r' || source[i] == '\n'))
        ++i;
    // i is at most source.size(), so the subtraction cannot wrap around, even for a text of
    // nothing but blanks.
    if (source.size() - i < 6) return false;
    for (size_t k = 0; k < 6; ++k) {
        char c = source[i + k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != "SELECT"[k]) return false;
    }
    if (source.size() - i == 6) return true;
    const char next = source[i + 6];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '*' || next == '[';
}

Result<SelectStatement> ParseSelect(std::string_view sql) {
    JET_ASSIGN_OR_RETURN(std::vector<Token> tokens, Tokenize(sql));
    size_t pos = 0;
    SelectStatement statement;
    if (!tokens[pos].IsWord("SELECT"))
        return SyntaxError(sql, tokens[pos].position, "a query begins with SELECT");
    ++pos;
    if (tokens[pos].IsSymbol('*')) {
        statement.all_columns = true;
        ++pos;
    } else {
        for (;;) {
            JET_ASSIGN_OR_RETURN(ColumnName column, ParseColumn(sql, tokens, pos, "in the select list"));
            statement.columns.push_back(std::move(column));
            // A comma promises another column, so "SELECT ID, FROM T" fails in ParseColumn, where
            // FROM is not a name.
            if (!tokens[pos].IsSymbol(',')) break;
            ++pos;
        }
    }
    if (!tokens[pos].IsWord("FROM"))
        return SyntaxError(sql, tokens[pos].position, "expected ',' or FROM, found " + Describe(tokens[pos]));
    ++pos;
    if (!IsName(tokens[pos])) return FromClauseError(sql, tokens[pos], "expected a table name");
    statement.table = tokens[pos].text;
    ++pos;
    const Token& after_table = tokens[pos];
    // Checked here so that a second table, an alias or a join is reported as a FROM clause error
    // and not as unexpected text at the end.
    if (after_table.kind != Token::Kind::kEnd && !after_table.IsWord("WHERE") &&
        !after_table.IsWord("ORDER") && !after_table.IsSymbol(';'))
        return FromClauseError(sql, after_table, "only one table without joins or aliases is supported");
    if (tokens[pos].IsWord("WHERE")) {
        ++pos;
        // The criteria shares this token list, so the positions in its errors count from the start
        // of the whole query. The code below relies on pos then standing at the first token after
        // the criteria.
        JET_ASSIGN_OR_RETURN(Criteria where, ParseCriteria(sql, tokens, pos));
        statement.where = std::move(where);
    }
    if (tokens[pos].IsWord("ORDER")) {
        ++pos;
        if (!tokens[pos].IsWord("BY"))
            return SyntaxError(sql, tokens[pos].position,
                               "expected BY after ORDER, found " + Describe(tokens[pos]));
        ++pos;
        for (;;) {
            OrderTerm term;
            JET_ASSIGN_OR_RETURN(term.column, ParseColumn(sql, tokens, pos, "after ORDER BY"));
            if (tokens[pos].IsWord("DESC")) {
                term.descending = true;
                ++pos;
            } else if (tokens[pos].IsWord("ASC")) {
                // ASC is only stepped over and leaves the term as it was constructed.
                ++pos;
            }
            statement.order_by.push_back(std::move(term));
            if (!tokens[pos].IsSymbol(',')) break;
            ++pos;
        }
    }
    // One semicolon may close the query. A second one, or a clause after it, meets the check for
    // kEnd below and is an error.
    if (tokens[pos].IsSymbol(';')) ++pos;
    if (tokens[pos].kind != Token::Kind::kEnd)
        return SyntaxError(sql, tokens[pos].position,
                           "unexpected " + Describe(tokens[pos]) +
                               " (only AND-joined '=' comparisons, ORDER BY "
                               "and the end may follow)");
    return statement;
}

}  // namespace jet::query
