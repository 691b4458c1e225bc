// jet/query/lexer.h
// Splits criteria and SQL texts into tokens. Keywords are not told apart from names here: the
// parsers compare words without regard to case. Positions count characters from 1, as error details
// name them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jet/result.h"

namespace jet::query {

struct Token {
    enum class Kind {
        kWord,       // a name or keyword: letter or '_' first, then letters, digits, '_'
        kBracketed,  // [any name]; text holds the name without brackets
        kNumber,     // digits, optionally '.' and digits; text holds them
        kText,       // a quoted literal; text holds its value, doubled quotes made single
        kSymbol,     // one of = , . * - + ; < > ( ) and the like; text holds it
        kEnd,
    };
    Kind kind = Kind::kEnd;
    std::string text;
    size_t position = 0;  // character position of the token's first character, from 1

    bool IsWord(std::string_view keyword) const;  // a kWord equal to `keyword` without regard to case
    bool IsSymbol(char c) const { return kind == Kind::kSymbol && text.size() == 1 && text[0] == c; }
};

// The bytes of a word: a letter, '_' or any byte of a non-ASCII UTF-8 character first, then those
// and digits.
inline bool IsWordStartByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
inline bool IsDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsWordByte(unsigned char c) { return IsWordStartByte(c) || IsDigitByte(c); }
// The words that end a criteria and are no bare column name (AND, OR, SELECT, NULL, ...), without
// regard to case.
bool IsReservedWord(std::string_view word);

// The tokens of `text`, ending with one kEnd token. An unterminated quote or bracket is a syntax
// error (3075) whose detail names its position.
Result<std::vector<Token>> Tokenize(std::string_view text);

// A syntax error of a criteria or query expression: 3075, "Syntax error in query expression
// '<text>'.", with `what` and the position in detail().
Status SyntaxError(std::string_view text, size_t position, const std::string& what);

}  // namespace jet::query
