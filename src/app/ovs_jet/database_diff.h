// app/ovs_jet/database_diff.h
// What differs between two databases, table by table: tables only in one of them, columns and
// indexes added, removed or changed, and rows added, removed and changed. Rows are matched by the
// primary key when both tables have the same one (its text compared without regard to case, as the
// key's index does), otherwise by the values of every column both tables have; only key-matched
// rows can be "changed", the others are added or removed. Values compare by what they hold, so a
// column whose type changed from INT to LONG does not make every row differ. Reading never changes
// either file.
#pragma once

#include <string>
#include <vector>

#include "jet/engine/database_file.h"

namespace ovs_jet {

// A column or index as one side has it: its description (ColumnText, IndexText), "" where absent.
struct DefinitionChange {
    std::string name;
    std::string old_text, new_text;
};

struct ValueChange {
    std::string column;
    jet::Value old_value, new_value;
};

struct RowChange {
    jet::Row key;  // the key columns' values in B
    std::vector<ValueChange> changes;
};

struct TableDiff {
    enum class Presence { kBoth, kOnlyInA, kOnlyInB };
    std::string name;  // as B spells it when both have the table
    Presence presence = Presence::kBoth;
    size_t rows_in_a = 0, rows_in_b = 0;
    std::vector<DefinitionChange> columns, indexes;  // by name
    // The key the rows were matched by (names as in B); empty when every common column was used.
    std::vector<std::string> key_columns;
    std::vector<std::string> columns_of_a, columns_of_b;  // what rows_removed and rows_added hold
    std::vector<jet::Row> rows_added;                     // B's rows no row of A matches, B's order
    std::vector<jet::Row> rows_removed;                   // A's rows no row of B matches, A's order
    std::vector<RowChange> rows_changed;                  // in B's order

    bool Differs() const;
};

// A linked table as one side has it ("" where absent): the table it names and where.
struct LinkedTableChange {
    std::string name;
    std::string old_text, new_text;
};

struct DatabaseDiff {
    std::vector<TableDiff> tables;  // every table compared, sorted by name; equal ones included
    std::vector<LinkedTableChange> linked_tables;  // those that differ, by name
    // Objects of the catalog neither compared nor part of every database (queries, forms, reports,
    // macros, modules, pages, relationships, ...): "'Name' (a query, in both)". They do not count.
    std::vector<std::string> not_compared;
    bool Equal() const;
};

// Compares the user tables of `a` and `b` (or only those named in `only`, which must exist in at
// least one of them: kTableNotFound otherwise) and, when all are compared, their linked tables. A table that
// cannot be read is an error, not a difference.
jet::Status DiffDatabases(jet::DatabaseFile& a, jet::DatabaseFile& b, const std::vector<std::string>& only,
                          DatabaseDiff* diff);

}  // namespace ovs_jet
