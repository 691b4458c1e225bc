// jet/query/criteria.h
// The criteria language of FindFirst and of a query's WHERE clause: comparisons "column = literal"
// joined by AND. A column is a name, a [bracketed name] or either qualified by its table
// ("TidxGroups.Name"); a literal is a decimal number (an optional sign, digits, optionally a
// fraction), True/Yes (-1) or False/No (0), or a quoted text ('O''Brien' or "O""Brien", the quote
// doubled inside). Anything else is
// a syntax error (3075) whose detail names the position, never a guess.
// Bound to a set of columns, a criteria is answered by comparing lookup keys: text columns compare
// their case-folded text, number columns their numeric value, Null equals nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jet/query/lexer.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet::query {

struct Literal {
    enum class Kind { kNumber, kText };
    Kind kind = Kind::kNumber;
    double number = 0;
    std::string text;  // the text value, or the number as written
};

struct Comparison {
    std::string table;  // the qualifier, empty when none
    std::string column;
    Literal value;
    size_t position = 0;  // of the column name, for error details
};

struct Criteria {
    std::vector<Comparison> terms;  // joined by AND; never empty
};

// Parses a whole criteria text.
Result<Criteria> ParseCriteria(std::string_view text);
// Parses comparisons from tokens[pos] on and leaves `pos` at the first token after the last
// comparison (the SQL parser goes on from there). `text` is the whole text, for error messages.
Result<Criteria> ParseCriteria(std::string_view text, const std::vector<Token>& tokens, size_t& pos);

// Appends the lookup key of one value in a column of `type` to `key`: two values are equal in a
// criteria exactly when their keys are equal. Each part delimits itself, so the parts of several
// columns cannot run into each other. False (with `key` partly written) for Null, and for types no
// literal compares with (Binary, OLE, GUID).
bool AppendValueKey(const Value& value, ColumnType type, std::string& key);
// Append the key of a literal compared with a column: a number with a column of `type` (a Single
// column compares the literal rounded to Single), a text with a Text or Memo column. A row's value
// and a literal are equal exactly when these keys equal AppendValueKey's.
void AppendNumberLiteralKey(double number, ColumnType type, std::string& key);
// The number of a key made of one number's part alone (a single number column's key); false for
// any other key.
bool NumberOfKey(std::string_view key, double& number);
void AppendTextLiteralKey(std::string_view text, std::string& key);
// The column types a number literal compares with (Boolean, the integers, Currency, the reals,
// Date/Time, Decimal).
bool IsNumberColumn(ColumnType type);

// A criteria resolved against the columns of a record set.
class BoundCriteria {
 public:
    // Errors: 3070 for a column the set lacks (or a qualifier that is not `table_name`), 3464 when
    // a literal cannot be compared with its column (text with a number column or the reverse).
    // `by_name`, when given, maps FoldCase(column name) to the column's position (a record set keeps
    // one, so that binding does not fold every column name per call).
    static Result<BoundCriteria> Bind(const Criteria& criteria, const std::vector<schema::ColumnDef>& columns,
                                      std::string_view table_name,
                                      const std::unordered_map<std::string, size_t>* by_name = nullptr);

    // Positions of the compared columns, ascending and distinct.
    const std::vector<size_t>& columns() const { return columns_; }
    // The composite key of the literals over columns(); a row matches when its key over the same
    // columns is equal.
    const std::string& key() const { return key_; }
    // False when the criteria compare one column with two different values.
    bool satisfiable() const { return satisfiable_; }

    // The row's composite key over columns(), nullopt when one of them is Null.
    // `get(position)` returns the row's jet::Value for a column position.
    template <typename GetValue>
    std::optional<std::string> RowKey(const GetValue& get) const {
        std::string key;
        if (!CompositeKey(columns_, types_, get, key)) return std::nullopt;
        return key;
    }
    template <typename GetValue>
    bool Matches(const GetValue& get) const {
        if (!satisfiable_) return false;
        const auto row_key = RowKey(get);
        return row_key && *row_key == key_;
    }

    // Sets `key` to the composite key of a row over `columns` with `types` (one per column); false
    // when one of the values is Null. `key` is a buffer the caller may reuse.
    template <typename GetValue>
    static bool CompositeKey(const std::vector<size_t>& columns, const std::vector<ColumnType>& types,
                             const GetValue& get, std::string& key) {
        key.clear();
        for (size_t i = 0; i < columns.size(); ++i)
            if (!AppendValueKey(get(columns[i]), types[i], key)) return false;
        return true;
    }

    const std::vector<ColumnType>& types() const { return types_; }

 private:
    std::vector<size_t> columns_;
    std::vector<ColumnType> types_;
    std::string key_;
    bool satisfiable_ = true;
};

}  // namespace jet::query
