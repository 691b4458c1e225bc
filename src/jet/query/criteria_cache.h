// jet/query/criteria_cache.h
// Criteria bound once per shape. A record set searched again and again is searched with texts that
// differ only in their literals ("ID = 123", "ID = 124"; "ParentID = 7 AND Name = 'Kessel'"): they
// share the shape "ID = <number>", whose binding (column positions, types, the order of the parts)
// is kept. A text is read without allocating, straight from the characters; only the literals' key
// is built per search, into a buffer the cache reuses.
// The cache takes what it can answer with certainty: comparisons joined by AND, each column
// compared once, every column known and every literal of its column's kind. Anything else (a syntax
// error, an unknown column, a column compared twice) is declined, and the caller parses the text with
// ParseCriteria and binds it, which gives the error or the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jet/schema/table_definition.h"

namespace jet::query {

class CriteriaCache {
 public:
    // `columns` are the record set's, fixed for the cache's lifetime; `by_name` maps FoldCase(column
    // name) to a column's position; `table_name` is what a qualifier must name. All three must outlive
    // the cache.
    CriteriaCache(const std::vector<schema::ColumnDef>& columns, std::string_view table_name,
                  const std::unordered_map<std::string, size_t>& by_name);

    // Reads and binds `text`. True when it is answered here: columns(), types() and key() then hold
    // what BoundCriteria::Bind of ParseCriteria(text) would hold, and the criteria is satisfiable.
    // False when the caller must go the long way.
    bool Bind(std::string_view text);

    // The compared columns' positions, ascending; their types; the literals' composite key. Valid
    // after a Bind that returned true, until the next Bind.
    const std::vector<size_t>& columns() const { return shapes_[current_].columns; }
    const std::vector<ColumnType>& types() const { return shapes_[current_].types; }
    const std::string& key() const { return key_; }

    // One comparison as read from the text: views into it.
    struct Term {
        std::string_view table;   // the qualifier, brackets removed; empty when none
        std::string_view column;  // brackets removed
        bool is_text = false;
        double number = 0;
        std::string_view text;  // between the quotes, a quote inside still doubled
        char quote = '\'';
    };

 private:
    struct Shape {
        std::string signature;        // the qualifiers, column spellings and literal kinds
        std::vector<size_t> columns;  // ascending
        std::vector<ColumnType> types;
        std::vector<size_t> term_at;  // for each of `columns`, the term that compares it
    };
    static constexpr size_t kShapes = 8;  // a record set is searched with a few shapes only
    // The texts bound last, word for word: a search is often repeated (the root group for every
    // text, a group's path for the texts in it) and then not even read again.
    struct Recent {
        std::string text;
        size_t shape = 0;
        std::string key;
    };
    static constexpr size_t kRecent = 8;

    // Builds the shape of terms_ into `shape`; false when a column is unknown, compared twice, or
    // compared with a literal of the other kind.
    bool MakeShape(Shape& shape) const;

    const std::vector<schema::ColumnDef>& columns_;
    std::string_view table_name_;
    const std::unordered_map<std::string, size_t>& by_name_;
    std::vector<Shape> shapes_;  // most recently made last; at most kShapes
    size_t current_ = 0;
    std::vector<Recent> recent_;  // at most kRecent, replaced in turn
    size_t next_recent_ = 0;
    // The text of the last single number comparison bound the long way, up to its number (which
    // ends it): "ID = " of "ID = 123". A text that is this and digits has the same shape, and its
    // key is the number's. kNoShape when there is none.
    static constexpr size_t kNoShape = SIZE_MAX;
    std::string number_prefix_;
    size_t number_shape_ = kNoShape;
    // Binds `text` as number_prefix_ and digits; false when it is not that.
    bool BindNumberAfterPrefix(std::string_view text);
    // Remembers `text`, just bound the long way, as number_prefix_ when it is such a comparison.
    void NotePrefix(std::string_view text);

    std::vector<Term> terms_;
    std::string signature_;
    std::string key_;
    std::string scratch_;
};

// Reads `text` as comparisons joined by AND into `terms` (cleared first), without allocating beyond
// the vector's growth. False when the text is not plainly such a criteria; ParseCriteria then says
// what is wrong with it.
bool ScanCriteria(std::string_view text, std::vector<CriteriaCache::Term>& terms);

}  // namespace jet::query
