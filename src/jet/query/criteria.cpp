/*
 * Turns criteria text into comparisons, then into one byte string that can be compared with a
 * row's. Parsing walks a token list and yields column, literal and position for each term. Bind
 * resolves the columns, checks that each literal suits its column's type and joins the literal
 * keys in column order. Row values get their keys from the same two helpers as literals, so a
 * change to one side's rounding or layout must be made on the other too, or equal values stop
 * matching.
 */
#include "jet/query/criteria.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "jet/query/sort_value.h"
#include "jet/query/text_collation.h"

namespace jet::query {
namespace {

bool IsName(const Token& t) { return t.kind == Token::Kind::kWord || t.kind == Token::Kind::kBracketed; }

// Only a bare word can be reserved, so brackets let a column carry a reserved word as its name.
bool IsReserved(const Token& t) { return t.kind == Token::Kind::kWord && IsReservedWord(t.text); }

std::string Describe(const Token& t) {
    switch (t.kind) {
        case Token::Kind::kEnd:
            return "the end of the text";
        case Token::Kind::kText:
            return "a quoted text";
        case Token::Kind::kNumber:
            return "the number " + t.text;
        case Token::Kind::kBracketed:
            return "[" + t.text + "]";
        default:
            return "'" + t.text + "'";
    }
}

// Writes 'N' and the double's bytes as they lie in memory, so these keys serve for equality and
// not for ordering. It returns true so that AppendValueKey can pass the result straight on.
bool AppendNumberKey(double number, std::string& key) {
    if (number == 0) number = 0;  // -0 and 0 are the same number
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key += 'N';
    key.append(bytes, sizeof bytes);
    return true;
}

// 'T', the folded text's length in four bytes, the folded text.
bool AppendTextKey(std::string_view text, std::string& key) {
    key += 'T';
    const size_t length_at = key.size();
    // The folded length is known only after folding, so four bytes are held open and filled in
    // below. They are found again by offset, since appending may move the string's buffer. The
    // length keeps neighbouring parts apart: "a" then "bc" gives a different key from "ab" then
    // "c".
    key.append(4, '\0');
    AppendFoldCase(text, key);
    const auto length = static_cast<uint32_t>(key.size() - length_at - 4);
    std::memcpy(key.data() + length_at, &length, sizeof length);
    return true;
}

bool IsTextType(ColumnType t) { return t == ColumnType::kText || t == ColumnType::kMemo; }

}  // namespace

bool IsNumberColumn(ColumnType t) {
    switch (t) {
        case ColumnType::kBoolean:
        case ColumnType::kByte:
        case ColumnType::kInteger:
        case ColumnType::kLong:
        case ColumnType::kCurrency:
        case ColumnType::kSingle:
        case ColumnType::kDouble:
        case ColumnType::kDateTime:
        case ColumnType::kNumeric:
            return true;
        default:
            return false;
    }
}

void AppendNumberLiteralKey(double number, ColumnType type, std::string& key) {
    // The literal 0.1 has no exact binary form and its Single and Double roundings differ, so it
    // must be narrowed to match a stored Single.
    AppendNumberKey(type == ColumnType::kSingle ? static_cast<float>(number) : number, key);
}

bool NumberOfKey(std::string_view key, double& number) {
    // A number's part is 9 bytes, but so is a text part whose folded text has 4 bytes (1 + 4 + 4),
    // so the tag is checked as well as the size. On false, `number` is left as it was.
    if (key.size() != 1 + sizeof number || key[0] != 'N') return false;
    std::memcpy(&number, key.data() + 1, sizeof number);
    return true;
}

void AppendTextLiteralKey(std::string_view text, std::string& key) { AppendTextKey(text, key); }

// Needs a token list that ends in kEnd: positions are not checked against the list's size. kEnd
// matches none of the accepted tokens, so the loop stops or returns an error before stepping past
// it.
Result<Criteria> ParseCriteria(std::string_view text, const std::vector<Token>& tokens, size_t& pos) {
    Criteria criteria;
    for (;;) {
        Comparison c;
        const Token* t = &tokens[pos];
        if (!IsName(*t) || (t->kind == Token::Kind::kWord && IsReserved(*t)))
            return SyntaxError(text, t->position, "expected a column name, found " + Describe(*t));
        c.position = t->position;
        c.column = t->text;
        ++pos;
        // The first name was stored as the column; a dot shows that it was the qualifier, so it
        // moves to `table` and the next name takes its place.
        if (tokens[pos].IsSymbol('.')) {
            ++pos;
            t = &tokens[pos];
            if (!IsName(*t)) return SyntaxError(text, t->position, "expected a column name after '.'");
            c.table = c.column;
            c.column = t->text;
            ++pos;
        }
        t = &tokens[pos];
        if (!t->IsSymbol('='))
            return SyntaxError(text, t->position,
                               "expected '=' after " + c.column + ", found " + Describe(*t));
        ++pos;
        t = &tokens[pos];
        bool negative = false;
        size_t sign_position = 0;
        if (t->IsSymbol('-') || t->IsSymbol('+')) {
            negative = t->IsSymbol('-');
            sign_position = t->position;
            ++pos;
            t = &tokens[pos];
            // A sign goes with digits only, so "-True" and "-'5'" are rejected, and the error
            // points at the sign.
            if (t->kind != Token::Kind::kNumber)
                return SyntaxError(text, sign_position, "a sign must be followed by a number");
        }
        if (t->kind == Token::Kind::kNumber) {
            c.value.kind = Literal::Kind::kNumber;
            c.value.text = (negative ? "-" : "") + t->text;
            // The token's text has no sign, so the sign is applied afterwards. "-0" gives negative
            // zero here, which AppendNumberKey turns into plain zero.
            c.value.number = std::strtod(t->text.c_str(), nullptr) * (negative ? -1 : 1);
        } else if (t->kind == Token::Kind::kText) {
            c.value.kind = Literal::Kind::kText;
            c.value.text = t->text;
        } else if (t->IsWord("True") || t->IsWord("Yes") || t->IsWord("False") || t->IsWord("No")) {
            // The platform's Boolean constants are the numbers -1 and 0.
            c.value.kind = Literal::Kind::kNumber;
            c.value.text = t->text;
            c.value.number = (t->IsWord("True") || t->IsWord("Yes")) ? -1 : 0;
        } else {
            return SyntaxError(text, t->position,
                               "expected a number or a quoted text after '=', found " + Describe(*t));
        }
        ++pos;
        criteria.terms.push_back(std::move(c));
        // Without AND, `pos` stays on the token after the literal, for the caller to judge. After
        // AND another comparison must follow, so a trailing AND ends in the column name error.
        if (!tokens[pos].IsWord("AND")) break;
        ++pos;
    }
    return criteria;
}

Result<Criteria> ParseCriteria(std::string_view text) {
    JET_ASSIGN_OR_RETURN(std::vector<Token> tokens, Tokenize(text));
    size_t pos = 0;
    JET_ASSIGN_OR_RETURN(Criteria criteria, ParseCriteria(text, tokens, pos));
    const Token& t = tokens[pos];
    // The shared parser stops quietly at the first token it cannot use; here, where the criteria
    // are the whole text, anything left over is an error.
    if (t.kind != Token::Kind::kEnd)
        return SyntaxError(text, t.position, "expected AND or the end, found " + Describe(t));
    return criteria;
}

bool AppendValueKey(const Value& value, ColumnType type, std::string& key) {
    switch (value.kind()) {
        case Value::Kind::kNull:
            return false;
        case Value::Kind::kText:
            return AppendTextKey(value.text(), key);
        case Value::Kind::kBoolean:
            // Any nonzero Boolean becomes -1, the number that True and Yes parse to. A comparison
            // with 1 therefore does not match a true Boolean value.
            return AppendNumberKey(value.integer() != 0 ? -1.0 : 0.0, key);
        case Value::Kind::kByte:
        case Value::Kind::kInteger:
        case Value::Kind::kLong:
            return AppendNumberKey(static_cast<double>(value.integer()), key);
        case Value::Kind::kCurrency:
            // Currency is held as an integer count of ten-thousandths: 12500 gives 1.25, the same
            // double as the literal 1.25.
            return AppendNumberKey(static_cast<double>(value.integer()) / 10000.0, key);
        case Value::Kind::kSingle:
            return AppendNumberKey(static_cast<double>(static_cast<float>(value.real())), key);
        case Value::Kind::kDouble:
        case Value::Kind::kDateTime:
            // A Double value can arrive for a Single column; it is rounded just as
            // AppendNumberLiteralKey rounds the literal, or the two keys would differ.
            return AppendNumberKey(
                type == ColumnType::kSingle ? static_cast<float>(value.real()) : value.real(), key);
        case Value::Kind::kNumeric:
            return AppendNumberKey(DecimalToDouble(value.numeric()), key);
        case Value::Kind::kBinary:
        case Value::Kind::kGuid:
            return false;
    }
    return false;
}

// Each term is resolved, type-checked and turned into a key part; the parts are then sorted and
// joined. The first term that fails ends the binding with its error. Positions in `by_name` must
// be valid for `columns`, because they index it directly.
Result<BoundCriteria> BoundCriteria::Bind(const Criteria& criteria,
                                          const std::vector<schema::ColumnDef>& columns,
                                          std::string_view table_name,
                                          const std::unordered_map<std::string, size_t>* by_name) {
    std::vector<std::pair<size_t, std::string>> parts;  // column position -> literal key
    parts.reserve(criteria.terms.size());
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> part_of(columns.size(), kNone);  // column position -> index in parts
    BoundCriteria bound;
    for (const Comparison& c : criteria.terms) {
        const std::string folded = FoldCase(c.column);
        // One past the last column stands for "not found" until a match replaces it.
        size_t position = columns.size();
        if (by_name != nullptr) {
            if (auto hit = by_name->find(folded); hit != by_name->end()) position = hit->second;
        } else {
            for (size_t i = 0; i < columns.size() && position == columns.size(); ++i)
                if (FoldCase(columns[i].name) == folded) position = i;
        }
        // A wrong qualifier is reported like an unknown column, with the name shown as it was
        // written.
        if (position == columns.size() || (!c.table.empty() && FoldCase(c.table) != FoldCase(table_name))) {
            const std::string shown = c.table.empty() ? c.column : c.table + "." + c.column;
            return Status::WithDescription(ErrorNumber::kUnknownField,
                                           "The Microsoft Jet database engine does not recognize '" + shown +
                                               "' as a valid field name or expression.",
                                           "at character " + std::to_string(c.position));
        }
        const schema::ColumnDef& column = columns[position];
        std::string part;
        if (c.value.kind == Literal::Kind::kText && IsTextType(column.type)) {
            AppendTextLiteralKey(c.value.text, part);
        } else if (c.value.kind == Literal::Kind::kNumber && IsNumberColumn(column.type)) {
            AppendNumberLiteralKey(c.value.number, column.type, part);
        } else {
            return Status::Error(ErrorNumber::kCriteriaTypeMismatch,
                                 "column " + column.name + " compared with " +
                                     (c.value.kind == Literal::Kind::kText ? "a text" : "a number"));
        }
        // A column compared twice is found through its position, not by a search of the parts so
        // far (a long criteria would cost the square of its length).
        if (part_of[position] == kNone) {
            part_of[position] = parts.size();
            parts.emplace_back(position, std::move(part));
        } else if (parts[part_of[position]].second != part) {
            // Comparing parts rather than literals lets Name = 'a' AND Name = 'A' agree, while N =
            // 1 AND N = 2 can match no row. The first value stays in the key, so callers must look
            // at satisfiable() too. The loop goes on, so errors in later terms are still reported.
            bound.satisfiable_ = false;
        }
    }
    // Sorting makes A = 1 AND B = 2 give the same key as B = 2 AND A = 1. It has to wait until all
    // terms are read, because part_of holds indexes into the unsorted parts.
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, part] : parts) {
        // columns_ and types_ grow in step with the key, since CompositeKey pairs them by index
        // and builds a row's key in this same order.
        bound.columns_.push_back(position);
        bound.types_.push_back(columns[position].type);
        bound.key_ += part;
    }
    return bound;
}

}  // namespace jet::query
