/*
 * Binds a criteria text such as "ID = 123" to column positions, types and a literal key, reusing
 * what earlier texts established. Bind tries the cheapest way first: the remembered prefix
 * followed by digits, then the recent texts word for word, then ScanCriteria, which pulls pieces
 * from Reader into terms_. The signature of those terms picks a kept shape or has MakeShape build
 * one, and the key is then appended literal by literal in the shape's column order. recent_ and
 * number_shape_ refer to shapes_ by position, so dropping a shape must reset both.
 */
#include "jet/query/criteria_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "jet/query/criteria.h"
#include "jet/query/lexer.h"
#include "jet/query/text_collation.h"

namespace jet::query {
namespace {

// The tokens of the lexer (lexer.h), read one at a time as views: the same character classes, so
// that a text read here reads the same there.
struct Piece {
    enum class Kind { kWord, kBracketed, kNumber, kText, kSymbol, kEnd, kBad };
    Kind kind = Kind::kEnd;
    // A view into the scanned text, so it must not outlive that text. It stays empty for kEnd and
    // kBad.
    std::string_view text;  // brackets and quotes removed; a quote inside a text still doubled
    char quote = 0;
};

// The character rules must stay in step with Tokenize: a text that is split differently here could
// be bound to another meaning than the parser gives it. After kBad the position is left where the
// trouble was found, so a caller stops there instead of reading on.
class Reader {
 public:
    explicit Reader(std::string_view text) : text_(text) {}

    Piece Next() {
        while (i_ < text_.size() &&
               (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\r' || text_[i_] == '\n'))
            ++i_;
        Piece p;
        if (i_ >= text_.size()) return p;
        const auto c = static_cast<unsigned char>(text_[i_]);
        const size_t start = i_;
        if (IsWordStartByte(c)) {
            while (i_ < text_.size() && IsWordByte(static_cast<unsigned char>(text_[i_]))) ++i_;
            p.kind = Piece::Kind::kWord;
            p.text = text_.substr(start, i_ - start);
        } else if (IsDigitByte(c)) {
            while (i_ < text_.size() && IsDigitByte(static_cast<unsigned char>(text_[i_]))) ++i_;
            // The point belongs to the number only when a digit follows: "7.5" is one number,
            // while "7." gives the number 7 and then the symbol '.'.
            if (i_ + 1 < text_.size() && text_[i_] == '.' &&
                IsDigitByte(static_cast<unsigned char>(text_[i_ + 1]))) {
                ++i_;
                while (i_ < text_.size() && IsDigitByte(static_cast<unsigned char>(text_[i_]))) ++i_;
            }
            if (i_ < text_.size() && IsWordStartByte(static_cast<unsigned char>(text_[i_]))) {
                p.kind = Piece::Kind::kBad;  // a number runs into a name
                return p;
            }
            p.kind = Piece::Kind::kNumber;
            p.text = text_.substr(start, i_ - start);
        } else if (c == '\'' || c == '"') {
            ++i_;
            for (;;) {
                if (i_ >= text_.size()) {
                    p.kind = Piece::Kind::kBad;  // not closed
                    return p;
                }
                if (static_cast<unsigned char>(text_[i_]) == c) {
                    // A doubled quote is stepped over as a pair, so it does not end the literal.
                    // For 'it''s' the loop stops at offset 6 and the view is the 5 characters
                    // it''s, with the pair left for Bind to reduce; reducing it here would need a
                    // buffer.
                    if (i_ + 1 < text_.size() && static_cast<unsigned char>(text_[i_ + 1]) == c) {
                        i_ += 2;
                        continue;
                    }
                    break;
                }
                ++i_;
            }
            p.kind = Piece::Kind::kText;
            p.text = text_.substr(start + 1, i_ - start - 1);
            p.quote = static_cast<char>(c);
            ++i_;
        } else if (c == '[') {
            const size_t close = text_.find(']', i_ + 1);
            if (close == std::string_view::npos || close == i_ + 1) {
                p.kind = Piece::Kind::kBad;  // not closed, or empty
                return p;
            }
            p.kind = Piece::Kind::kBracketed;
            p.text = text_.substr(i_ + 1, close - i_ - 1);
            i_ = close + 1;
        } else {
            p.kind = Piece::Kind::kSymbol;
            p.text = text_.substr(i_, 1);
            ++i_;
        }
        return p;
    }

 private:
    std::string_view text_;
    size_t i_ = 0;
};

// Only the piece is folded to upper case, so `keyword` must be given in capitals. Bracketed pieces
// do not match: [AND] is a name.
bool IsWord(const Piece& p, std::string_view keyword) {
    if (p.kind != Piece::Kind::kWord || p.text.size() != keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char a = p.text[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != keyword[i]) return false;
    }
    return true;
}

bool IsSymbol(const Piece& p, char c) { return p.kind == Piece::Kind::kSymbol && p.text[0] == c; }

bool IsReserved(const Piece& p) { return p.kind == Piece::Kind::kWord && IsReservedWord(p.text); }

bool IsName(const Piece& p) { return p.kind == Piece::Kind::kWord || p.kind == Piece::Kind::kBracketed; }

// The length in front keeps neighbouring parts apart. Without it the qualifier "A" with column
// "BC" and the qualifier "AB" with column "C" would both add "ABC" to the signature and share one
// shape.
void AppendSized(std::string_view part, std::string& out) {
    const auto size = static_cast<uint32_t>(part.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(part);
}

}  // namespace

// Each round reads one comparison: a name, an optional '.' and second name, '=', and a literal;
// then either the end or AND must follow. A kBad piece fits none of these places, so it ends in
// false like any other surprise, as does an empty text. On false `terms` may hold the comparisons
// read so far and is not to be used.
bool ScanCriteria(std::string_view text, std::vector<CriteriaCache::Term>& terms) {
    terms.clear();
    Reader reader(text);
    Piece p = reader.Next();
    for (;;) {
        CriteriaCache::Term term;
        if (!IsName(p) || (p.kind == Piece::Kind::kWord && IsReserved(p))) return false;
        term.column = p.text;
        p = reader.Next();
        if (IsSymbol(p, '.')) {
            p = reader.Next();
            if (!IsName(p)) return false;
            // The first name turns out to be the qualifier, so it moves over and the second name
            // becomes the column.
            term.table = term.column;
            term.column = p.text;
            p = reader.Next();
        }
        if (!IsSymbol(p, '=')) return false;
        p = reader.Next();
        bool negative = false;
        // The sign is a piece of its own, so "- 5" reads as -5. Only a number may follow it:
        // "-TRUE" and "--5" are declined.
        if (IsSymbol(p, '-') || IsSymbol(p, '+')) {
            negative = IsSymbol(p, '-');
            p = reader.Next();
            if (p.kind != Piece::Kind::kNumber) return false;
        }
        if (p.kind == Piece::Kind::kNumber) {
            double number = 0;
            const auto [end, error] = std::from_chars(p.text.data(), p.text.data() + p.text.size(), number);
            // A run of digits too large for a double gives an error here, and the text is declined
            // instead of being bound to a wrong value.
            if (error != std::errc() || end != p.text.data() + p.text.size()) return false;
            term.number = negative ? -number : number;
        } else if (p.kind == Piece::Kind::kText) {
            term.is_text = true;
            term.text = p.text;
            term.quote = p.quote;
        } else if (IsWord(p, "TRUE") || IsWord(p, "YES")) {
            term.number = -1;  // the platform's True
        } else if (IsWord(p, "FALSE") || IsWord(p, "NO")) {
            term.number = 0;
        } else {
            return false;
        }
        terms.push_back(term);
        p = reader.Next();
        if (p.kind == Piece::Kind::kEnd) return true;
        if (!IsWord(p, "AND")) return false;
        p = reader.Next();
    }
}

CriteriaCache::CriteriaCache(const std::vector<schema::ColumnDef>& columns, std::string_view table_name,
                             const std::unordered_map<std::string, size_t>& by_name)
    : columns_(columns), table_name_(table_name), by_name_(by_name) {}

// Resolves each term to a column, then sorts by column position so that the order in which the
// comparisons were written does not matter. With Name at position 1 and ParentID at 3, "ParentID =
// 7 AND Name = 'Kessel'" gives the pairs (3,0) and (1,1); sorted, columns is {1,3} and term_at is
// {1,0}.
bool CriteriaCache::MakeShape(Shape& shape) const {
    shape.columns.clear();
    shape.types.clear();
    shape.term_at.clear();
    std::vector<std::pair<size_t, size_t>> order;  // column position, term
    for (size_t t = 0; t < terms_.size(); ++t) {
        const Term& term = terms_[t];
        if (!term.table.empty() && FoldCase(term.table) != FoldCase(table_name_)) return false;
        auto hit = by_name_.find(FoldCase(term.column));
        if (hit == by_name_.end()) return false;
        const ColumnType type = columns_[hit->second].type;
        const bool text_column = type == ColumnType::kText || type == ColumnType::kMemo;
        if (term.is_text != text_column) return false;
        if (!term.is_text && !IsNumberColumn(type)) return false;
        order.emplace_back(hit->second, t);
    }
    std::sort(order.begin(), order.end());
    for (size_t k = 0; k < order.size(); ++k) {
        // Sorting has put equal positions side by side, so a look at the neighbour finds a
        // repeated column even when it was spelled in different case.
        if (k > 0 && order[k].first == order[k - 1].first) return false;  // compared twice
        shape.columns.push_back(order[k].first);
        shape.types.push_back(columns_[order[k].first].type);
        shape.term_at.push_back(order[k].second);
    }
    return true;
}

bool CriteriaCache::BindNumberAfterPrefix(std::string_view text) {
    // At least one digit must follow the prefix: all_of below is true for an empty range.
    if (number_shape_ == kNoShape || text.size() <= number_prefix_.size() ||
        !text.starts_with(number_prefix_))
        return false;
    const std::string_view digits = text.substr(number_prefix_.size());
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return IsDigitByte(static_cast<unsigned char>(c)); }))
        return false;
    // The same reading of the digits as ScanCriteria's.
    double number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    // current_ is set before the key is built because the key depends on the column's type.
    // types[0] is enough, since NotePrefix remembers only texts with a single term.
    current_ = number_shape_;
    key_.clear();
    AppendNumberLiteralKey(number, shapes_[current_].types[0], key_);
    return true;
}

void CriteriaCache::NotePrefix(std::string_view text) {
    // Negative numbers are left out because their prefix would end in the sign: with "ID = -"
    // remembered, "ID = -5" would be bound as 5. signbit also catches the -0.0 of "ID = -0", which
    // a test for less than zero would miss.
    if (terms_.size() != 1 || terms_[0].is_text || std::signbit(terms_[0].number)) return;
    size_t start = text.size();
    while (start > 0 && IsDigitByte(static_cast<unsigned char>(text[start - 1]))) --start;
    // The digits must be the whole number: not the fraction of one, nor the end of a name.
    if (start == text.size() || start == 0 || text[start - 1] == '.' ||
        IsWordByte(static_cast<unsigned char>(text[start - 1])))
        return;
    number_prefix_.assign(text.substr(0, start));
    number_shape_ = current_;
}

// Each return of false comes before current_ and key_ change, so the accessors then still show the
// previous successful bind. The caller has to go by the result.
bool CriteriaCache::Bind(std::string_view text) {
    // A search by a number in a column searched before ("ID = 124" after "ID = 123") is read no
    // further than its digits.
    if (BindNumberAfterPrefix(text)) return true;
    for (const Recent& recent : recent_) {
        if (recent.text != text) continue;
        current_ = recent.shape;
        key_ = recent.key;
        return true;
    }
    // The terms are views into `text` and are good only during this call.
    if (!ScanCriteria(text, terms_)) return false;
    // The signature takes the names as spelled, so "ID = 1" and "id = 1" make two shapes with the
    // same columns. That costs a slot but spares folding the names on a hit.
    signature_.clear();
    for (const Term& term : terms_) {
        AppendSized(term.table, signature_);
        AppendSized(term.column, signature_);
        signature_ += term.is_text ? 'T' : 'N';
    }
    auto shape = std::find_if(shapes_.begin(), shapes_.end(),
                              [&](const Shape& s) { return s.signature == signature_; });
    if (shape == shapes_.end()) {
        Shape fresh;
        if (!MakeShape(fresh)) return false;
        fresh.signature = signature_;
        // Erasing the oldest shape moves the others down by one, which would leave each kept
        // position pointing at the wrong shape.
        if (shapes_.size() == kShapes) {
            shapes_.erase(shapes_.begin());
            recent_.clear();  // they name shapes by position
            number_shape_ = kNoShape;
        }
        shapes_.push_back(std::move(fresh));
        // push_back may have moved the elements, so the iterator is taken anew.
        shape = shapes_.end() - 1;
    }
    current_ = static_cast<size_t>(shape - shapes_.begin());
    key_.clear();
    // Literals are appended in ascending column order, not in the order of the text, so the key
    // lines up with columns() and types().
    for (size_t k = 0; k < shape->columns.size(); ++k) {
        const Term& term = terms_[shape->term_at[k]];
        if (!term.is_text) {
            AppendNumberLiteralKey(term.number, shape->types[k], key_);
            continue;
        }
        const char quote[2] = {term.quote, term.quote};
        // Only the literal's own quote is ever doubled; two single quotes between double quotes
        // are two characters and stay so. Without a pair the view is used directly and nothing is
        // copied.
        if (term.text.find(std::string_view(quote, 2)) == std::string_view::npos) {
            AppendTextLiteralKey(term.text, key_);
            continue;
        }
        scratch_.clear();  // a quote written twice inside the literal is one
        for (size_t i = 0; i < term.text.size(); ++i) {
            scratch_ += term.text[i];
            // Reader lets the enclosing quote through only in pairs, so after one is copied the
            // next character is its twin and is skipped.
            if (term.text[i] == term.quote) ++i;
        }
        AppendTextLiteralKey(scratch_, key_);
    }
    NotePrefix(text);
    // Once eight texts are held, the slots are overwritten in turn: the ninth replaces the first,
    // the tenth the second.
    Recent& slot = recent_.size() < kRecent ? recent_.emplace_back() : recent_[next_recent_++ % kRecent];
    slot.text.assign(text);
    slot.shape = current_;
    slot.key = key_;
    return true;
}

}  // namespace jet::query
