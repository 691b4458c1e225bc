/*
 * Turns a query text into a vector of tokens that own their text, or into a syntax error that
 * tells the character where reading failed. Tokenize makes one pass over the bytes, choosing the
 * token's kind by its first byte, while CharPositions turns byte offsets into character positions
 * along the way. Words are compared by SameWord, which folds ASCII letters only.
 */
#include "jet/query/lexer.h"

namespace jet::query {
namespace {

// Character positions (from 1) of byte offsets, asked for in ascending order: the count goes on from
// the last offset, so a long text is counted once, not once per token.
class CharPositions {
 public:
    explicit CharPositions(std::string_view text) : text_(text) {}
    // Counts the bytes before `offset` that are not UTF-8 continuation bytes (10xxxxxx). In "é =
    // x" the '=' is at byte offset 3, but é takes two bytes, so its position is 3 and not 4. The
    // count cannot go back: an offset lower than an earlier one would get the later position.
    size_t At(size_t offset) {
        for (; counted_ < offset && counted_ < text_.size(); ++counted_)
            if ((static_cast<unsigned char>(text_[counted_]) & 0xC0) != 0x80) ++position_;
        return position_;
    }

 private:
    std::string_view text_;
    size_t counted_ = 0;
    size_t position_ = 1;
};

// ASCII letters compared without regard to case.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// A bracketed name is not a word, so [From] can name a column without being taken for the keyword.
bool Token::IsWord(std::string_view keyword) const { return kind == Kind::kWord && SameWord(text, keyword); }

bool IsReservedWord(std::string_view word) {
    // Views: a word is compared by length first, without measuring the reserved ones each time.
    static constexpr std::string_view kReserved[] = {
        "AND", "OR", "NOT", "SELECT", "FROM", "WHERE", "ORDER", "BY", "LIKE", "IS", "NULL", "BETWEEN", "IN"};
    for (std::string_view reserved : kReserved)
        if (SameWord(word, reserved)) return true;
    return false;
}

Status SyntaxError(std::string_view text, size_t position, const std::string& what) {
    return Status::WithDescription(ErrorNumber::kSyntaxError,
                                   "Syntax error in query expression '" + std::string(text) + "'.",
                                   "at character " + std::to_string(position) + ": " + what);
}

Result<std::vector<Token>> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    CharPositions positions(text);
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        Token token;
        // Taken before the token is read, since the errors for unclosed quotes and brackets report
        // where the token began and At cannot be asked for an earlier offset afterwards.
        token.position = positions.At(i);
        const size_t start = i;
        if (IsWordStartByte(c)) {
            while (i < text.size() && IsWordByte(static_cast<unsigned char>(text[i]))) ++i;
            token.kind = Token::Kind::kWord;
            token.text = std::string(text.substr(start, i - start));
        } else if (IsDigitByte(c)) {
            while (i < text.size() && IsDigitByte(static_cast<unsigned char>(text[i]))) ++i;
            // A point without a digit after it is left to become a symbol: "1.x" gives the number
            // 1, the symbol '.' and the word x.
            if (i + 1 < text.size() && text[i] == '.' &&
                IsDigitByte(static_cast<unsigned char>(text[i + 1]))) {
                ++i;
                while (i < text.size() && IsDigitByte(static_cast<unsigned char>(text[i]))) ++i;
            }
            // Without this check "12ab" would quietly split into the number 12 and the word ab.
            if (i < text.size() && IsWordStartByte(static_cast<unsigned char>(text[i])))
                return SyntaxError(text, positions.At(i), "a number runs into a name");
            token.kind = Token::Kind::kNumber;
            token.text = std::string(text.substr(start, i - start));
        } else if (c == '\'' || c == '"') {
            // A quote inside the literal is written twice.
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (static_cast<unsigned char>(text[i]) == c) {
                    // The pair is tested before the closing quote. In 'it''s' the first of the two
                    // inner quotes is followed by its twin, so one quote is added and reading goes
                    // on; the last quote has no twin and closes the literal.
                    if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == c) {
                        token.text += static_cast<char>(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                token.text += text[i++];
            }
            if (!closed) return SyntaxError(text, token.position, "the quoted text is not closed");
            token.kind = Token::Kind::kText;
        } else if (c == '[') {
            // The first ']' ends the name, so a bracketed name cannot contain one.
            const size_t close = text.find(']', i + 1);
            if (close == std::string_view::npos)
                return SyntaxError(text, token.position, "the bracketed name is not closed");
            token.kind = Token::Kind::kBracketed;
            token.text = std::string(text.substr(i + 1, close - i - 1));
            if (token.text.empty()) return SyntaxError(text, token.position, "an empty bracketed name");
            i = close + 1;
        } else {
            token.kind = Token::Kind::kSymbol;
            token.text = std::string(1, static_cast<char>(c));
            ++i;
        }
        tokens.push_back(std::move(token));
    }
    // The closing kEnd token lets a parser look at tokens[pos] without a bounds check, as long as
    // it steps past a token only after finding that it is not kEnd.
    Token end;
    end.kind = Token::Kind::kEnd;
    end.position = positions.At(text.size());
    tokens.push_back(end);
    return tokens;
}

}  // namespace jet::query
