/*
 * Checks how ParseSelect splits a query into table, columns, criteria and sort order, and which
 * error it gives for text outside its small subset of SQL. LooksLikeSelect is the cheaper
 * question, whether a text is a query at all or just a table name; it is tried on accepted queries
 * as well as on its own. Every test works on its own literal texts and shares no state with the
 * others.
 */
#include "jet/query/select_statement.h"

#include <gtest/gtest.h>

namespace jet::query {
namespace {

// ASSERT guards each step that a later line depends on: the result before it is dereferenced, and
// the list sizes before their elements are read.
TEST(SelectStatementTest, ParsesTheQueriesTheMergeRuns) {
    auto groups = ParseSelect(
        "SELECT TidxGroups.ID, TidxGroups.Name FROM TidxGroups WHERE ParentID=3 AND Type=0 Order By "
        "TidxGroups.Name");
    ASSERT_TRUE(groups.ok()) << groups.status().ToString();
    EXPECT_EQ(groups->table, "TidxGroups");
    EXPECT_FALSE(groups->all_columns);
    ASSERT_EQ(groups->columns.size(), 2u);
    EXPECT_EQ(groups->columns[0].table, "TidxGroups");
    EXPECT_EQ(groups->columns[0].column, "ID");
    EXPECT_EQ(groups->columns[1].column, "Name");
    ASSERT_TRUE(groups->where.has_value());
    ASSERT_EQ(groups->where->terms.size(), 2u);
    // Terms keep the order in which the text names them, so ParentID is term 0 and Type is term 1.
    // "Order By" ends the criteria and does not become part of the last term.
    EXPECT_EQ(groups->where->terms[1].column, "Type");
    EXPECT_EQ(groups->where->terms[1].value.number, 0);
    ASSERT_EQ(groups->order_by.size(), 1u);
    // The outer column is the reference, with a table and a column part like the entries of the
    // SELECT list; the inner one is the bare name without its "TidxGroups." prefix.
    EXPECT_EQ(groups->order_by[0].column.column, "Name");
    EXPECT_FALSE(groups->order_by[0].descending);

    auto root = ParseSelect(
        "SELECT TidxGroups.ID, TidxGroups.Name FROM TidxGroups WHERE ParentID=0 AND "
        "Type=-100 Order By TidxGroups.Name");
    ASSERT_TRUE(root.ok()) << root.status().ToString();
    // The minus sign is already applied to the stored number, so a reader of the term has no
    // separate sign to look at.
    EXPECT_EQ(root->where->terms[1].value.number, -100);

    auto texts = ParseSelect("SELECT * FROM TidxTexts WHERE ParentID=7 Order By TidxTexts.Name");
    ASSERT_TRUE(texts.ok()) << texts.status().ToString();
    // A star is reported by this flag; with named columns, as in the first query, it stays false.
    EXPECT_TRUE(texts->all_columns);
    EXPECT_EQ(texts->table, "TidxTexts");
}

TEST(SelectStatementTest, AcceptsTheRestOfTheSubset) {
    const char* kAccepted[] = {
        "select * from T",                                     // keywords case-blind, no WHERE, no ORDER BY
        "SELECT * FROM [Tidx Texts] WHERE [Param Names]='a'",  // bracketed names
        "SELECT ID FROM T ORDER BY Name DESC, ID ASC;",        // several order columns, a final ';'
        "SELECT ID FROM T WHERE Name = 'a'' ORDER BY b'",      // keywords inside a literal are text
        "  SELECT\tID\r\nFROM T",                              // any white space
    };
    for (const char* sql : kAccepted) {
        SCOPED_TRACE(sql);
        auto parsed = ParseSelect(sql);
        EXPECT_TRUE(parsed.ok()) << parsed.status().ToString();
        // Both functions must agree on these texts, which include lower-case keywords and blanks
        // before SELECT.
        EXPECT_TRUE(LooksLikeSelect(sql));
    }
    auto order = ParseSelect("SELECT ID FROM T ORDER BY Name DESC, ID ASC");
    ASSERT_EQ(order->order_by.size(), 2u);
    // DESC belongs only to the column it follows: Name is descending, and ID after the comma is
    // ascending again.
    EXPECT_TRUE(order->order_by[0].descending);
    EXPECT_FALSE(order->order_by[1].descending);
    // The doubled quote is one quote inside the literal, so the text runs on to the last quote and
    // the words ORDER BY within it start no clause.
    EXPECT_EQ(ParseSelect("SELECT ID FROM T WHERE Name = 'a'' ORDER BY b'")->where->terms[0].value.text,
              "a' ORDER BY b");
}

// Trouble in the table part after FROM has its own error number; everything else is a plain syntax
// error. Positions count from 1 and point at the offending word: in "SELECT ID, FROM T" that is
// FROM at 12, where a column should follow the comma. DISTINCT and TOP are refused at 8, where
// they stand themselves.
TEST(SelectStatementTest, RefusesEverythingElse) {
    struct Case {
        const char* sql;
        ErrorNumber number;
        const char* detail_part;
    };
    // clang-format off
    const Case kCases[] = {
        // sql                                              error                             detail
        {"SELECT FROM T",                                   ErrorNumber::kSyntaxError,        "character 8"},
        {"SELECT ID, FROM T",                               ErrorNumber::kSyntaxError,        "character 12"},
        {"SELECT ID T",                                     ErrorNumber::kSyntaxError,        "'T'"},
        {"SELECT DISTINCT ID FROM T",                       ErrorNumber::kSyntaxError,        "character 8"},
        {"SELECT TOP 5 ID FROM T",                          ErrorNumber::kSyntaxError,        "character 8"},
        {"SELECT COUNT(*) FROM T",                          ErrorNumber::kSyntaxError,        "'('"},
        {"SELECT ID AS X FROM T",                           ErrorNumber::kSyntaxError,        "'AS'"},
        {"SELECT * FROM",                                   ErrorNumber::kFromClauseSyntax,   "table name"},
        {"SELECT * FROM A, B",                              ErrorNumber::kFromClauseSyntax,   "character 16"},
        {"SELECT * FROM A INNER JOIN B ON A.ID = B.ID",     ErrorNumber::kFromClauseSyntax,   "'INNER'"},
        {"SELECT * FROM A WHERE ID > 5",                    ErrorNumber::kSyntaxError,        "'>'"},
        {"SELECT * FROM A WHERE ID = 5 OR ID = 6",          ErrorNumber::kSyntaxError,        "'OR'"},
        {"SELECT * FROM A ORDER Name",                      ErrorNumber::kSyntaxError,        "BY"},
        {"SELECT * FROM A ORDER BY",                        ErrorNumber::kSyntaxError,        "end of the text"},
        {"SELECT * FROM A ORDER BY Name GROUP BY Name",     ErrorNumber::kSyntaxError,        "'GROUP'"},
        {"SELECT * FROM A WHERE Name = 'x",                 ErrorNumber::kSyntaxError,        "not closed"},
        {"SELECT * FROM A; DROP TABLE A",                   ErrorNumber::kSyntaxError,        "'DROP'"},
        {"UPDATE A SET X = 1",                              ErrorNumber::kSyntaxError,        "SELECT"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sql);
        auto parsed = ParseSelect(c.sql);
        // There is an error to examine only if parsing failed, so an accepted text ends the test
        // here.
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.status().number(), c.number) << parsed.status().ToString();
        // The expected words may stand in the description or in the detail, so both are searched
        // together.
        EXPECT_NE((parsed.status().description() + parsed.status().detail()).find(c.detail_part),
                  std::string::npos)
            << parsed.status().ToString();
    }
}

// The keyword has to end where the word ends: the star in "select*from T" ends it without a blank,
// whereas in "Selections" more letters follow and the text counts as a table name.
TEST(SelectStatementTest, TellsSqlFromTableNames) {
    EXPECT_TRUE(LooksLikeSelect("SELECT * FROM T"));
    EXPECT_TRUE(LooksLikeSelect("select*from T"));
    EXPECT_FALSE(LooksLikeSelect("TidxTexts"));
    EXPECT_FALSE(LooksLikeSelect("Selections"));  // a table whose name starts like the keyword
    EXPECT_FALSE(LooksLikeSelect(""));
}

}  // namespace
}  // namespace jet::query
