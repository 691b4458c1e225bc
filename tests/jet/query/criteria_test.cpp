/*
 * Checks the criteria language that picks rows by column values: names set equal to literals and
 * joined by AND. A text is first parsed without knowledge of a table, then bound to a column list
 * and a table name, and the bound form is what gets matched against rows or turned into a lookup
 * key. One table of cases runs that whole path to a yes or no, the other expects a refusal at
 * parsing or at binding. The last tests cover the wording of a syntax error and the agreement
 * between a criteria's key and a row's key.
 */
#include "jet/query/criteria.h"

#include <gtest/gtest.h>

#include <vector>

#include "testlib/engine/new_table.h"

namespace jet::query {
namespace {

// Columns of a small TidxTexts-like table: ID, ParentID, Type, Name, Section, Amount, Ratio, Flag.
const std::vector<schema::ColumnDef> kColumns = testlib::NewTable("T")
                                                    .Column("ID", ColumnType::kLong)
                                                    .Column("ParentID", ColumnType::kLong)
                                                    .Column("Type", ColumnType::kInteger)
                                                    .Column("Name", ColumnType::kText)
                                                    .Column("Section", ColumnType::kMemo)
                                                    .Column("Amount", ColumnType::kCurrency)
                                                    .Column("Ratio", ColumnType::kSingle)
                                                    .Column("Flag", ColumnType::kBoolean)
                                                    .def()
                                                    .columns;

// The columns that the cases vary. Matches fills the other four with the same values for each row,
// so a case on Section, Amount, Ratio or Flag depends on the constants there.
struct Row {
    int32_t id;
    int32_t parent;
    int16_t type;
    // A nullptr stands for a Null value, which differs from the empty text: Name = '' matches ""
    // but not nullptr.
    const char* name;
};

// Takes a criteria through parse, bind and match. It returns a value, so it cannot use the ASSERT
// macros; a failed step is recorded by EXPECT_TRUE and then returns false. A case that expects
// false therefore still fails if its criteria does not parse or bind.
bool Matches(const char* criteria, const Row& row) {
    auto parsed = ParseCriteria(criteria);
    EXPECT_TRUE(parsed.ok()) << parsed.status().ToString();
    if (!parsed.ok()) return false;
    // The table name given here is the one a qualified column must carry: TidxTexts.ParentID
    // binds, while Other.ID in the refusal cases does not.
    auto bound = BoundCriteria::Bind(*parsed, kColumns, "TidxTexts");
    EXPECT_TRUE(bound.ok()) << bound.status().ToString();
    if (!bound.ok()) return false;
    // The order must be that of kColumns, since a bound criteria asks for values by column index.
    // Currency is held in ten-thousandths, so 15000 is the 1.5 that the Amount case looks for. The
    // Single is 0.1f, which is not the same number as the double 0.1, so the Ratio case matches
    // only if the comparison is made in single precision.
    const std::vector<Value> values = {Value::Long(row.id),      Value::Long(row.parent),
                                       Value::Integer(row.type), row.name ? Value::Text(row.name) : Value(),
                                       Value::Text("Global"),    Value::Currency(15000),
                                       Value::Single(0.1f),      Value::Boolean(true)};
    // The criteria pulls the values it needs through this callback. It hands out references into
    // values, which lives until the match is done.
    return bound->Matches([&](size_t i) -> const Value& { return values[i]; });
}

TEST(CriteriaTest, MatchesAsTheMergeWritesThem) {
    struct Case {
        const char* criteria;
        Row row;
        bool matches;
    };
    // clang-format off
    const Case kCases[] = {
        // criteria                                row                       match  why
        {"Name = 'O''Brien'",                      {1, 0, 0, "O'Brien"},     true},   // doubled quote is one
        {"Name = 'o''brien'",                      {1, 0, 0, "O'Brien"},     true},   // case-blind
        {"Name = 'Arial'",                         {1, 0, 0, "Arial Bold"},  false},  // whole value only
        {"Name = 'Über'",                          {1, 0, 0, "über"},        true},   // German letters fold
        {"Name = 'STRASSE'",                       {1, 0, 0, "straße"},      false},  // ß is not "ss" here
        {"Name = 'ÀÉÎÕÜÝ'",                        {1, 0, 0, "àéîõüý"},      true},   // Latin-1 folds
        {"Name = 'Muller'",                        {1, 0, 0, "Müller"},      false},  // accents count
        {"Name = 'ŒUVRE ŠKODA'",                   {1, 0, 0, "œuvre škoda"}, true},   // Windows-1252 extras
        {"Name = ''",                              {1, 0, 0, ""},            true},   // empty text
        {"Name = ''",                              {1, 0, 0, nullptr},       false},  // Null equals nothing
        {"Name = \"say \"\"hi\"\"\"",              {1, 0, 0, "say \"hi\""},  true},   // double quotes too
        {"ID = 5",                                 {5, 0, 0, "x"},           true},
        {"ID = 5",                                 {50, 0, 0, "x"},          false},
        {"ID = 5.0",                               {5, 0, 0, "x"},           true},   // a number is its value
        {"ParentID =0 AND Type = -100",            {1, 0, -100, "x"},        true},
        {"ParentID =0 AND Type = -100",            {1, 0, 100, "x"},         false},  // the sign counts
        {"ParentID=3 AND Type=0",                  {1, 3, 0, "x"},           true},   // no blanks needed
        {"parentid = 3 and TYPE = 0",              {1, 3, 0, "x"},           true},   // names and AND case-blind
        {"TidxTexts.ParentID = 3",                 {1, 3, 0, "x"},           true},   // qualified by its table
        {"[ParentID] = 3",                         {1, 3, 0, "x"},           true},   // bracketed name
        {"ID = 1 AND ID = 2",                      {1, 0, 0, "x"},           false},  // contradiction
        {"ID = 1 AND ID = 1",                      {1, 0, 0, "x"},           true},
        {"Section='global' AND Name='x'",          {1, 0, 0, "X"},           true},   // memo compares as text
        {"Amount = 1.5",                           {1, 0, 0, "x"},           true},   // currency by value
        {"Ratio = 0.1",                            {1, 0, 0, "x"},           true},   // single precision
        {"Flag = -1",                              {1, 0, 0, "x"},           true},   // True is -1
        {"ID = +1",                                {1, 0, 0, "x"},           true},
        {"Flag = True",                            {1, 0, 0, "x"},           true},   // Boolean constants
        {"Flag = no",                              {1, 0, 0, "x"},           false},
    };
    // clang-format on
    for (const Case& c : kCases) {
        // Names the criteria in a failure message, including failures raised inside Matches.
        SCOPED_TRACE(c.criteria);
        EXPECT_EQ(Matches(c.criteria, c.row), c.matches);
    }
}

// Each case is refused either by the parser or, if the text is well formed, by the binding.
// Unknown fields and type mismatches depend on the column list, which ParseCriteria is not given,
// so those come from Bind.
TEST(CriteriaTest, RefusesWhatIsOutsideTheLanguage) {
    struct Case {
        const char* criteria;
        ErrorNumber number;
        // Text that must occur in the error. Positions count from 1: in "ID = 12abc" the digits
        // are characters 6 and 7, so the fault is at 8. In the Müller case the letter after 12 is
        // character 31, though it would be 34 if the UTF-8 bytes were counted, as ü, ö and ß take
        // two each.
        const char* detail_part;
    };
    // clang-format off
    const Case kCases[] = {
        // criteria                  error                                 detail mentions   why
        {"TextID = ",                ErrorNumber::kSyntaxError,            "character 10"},  // Null TextID
        {"Name = 'abc",              ErrorNumber::kSyntaxError,            "character 8"},   // open quote
        {"Name = abc",               ErrorNumber::kSyntaxError,            "'abc'"},         // not a literal
        {"Name LIKE 'a*'",           ErrorNumber::kSyntaxError,            "'='"},
        {"Name <> 'a'",              ErrorNumber::kSyntaxError,            "'='"},
        {"ID = 1 OR ID = 2",         ErrorNumber::kSyntaxError,            "'OR'"},
        {"ID = 1 AND",               ErrorNumber::kSyntaxError,            "end of the text"},
        {"(ID = 1)",                 ErrorNumber::kSyntaxError,            "character 1"},
        {"",                         ErrorNumber::kSyntaxError,            "column name"},
        {"ID = 12abc",               ErrorNumber::kSyntaxError,            "character 8"},
        // positions count characters, also after several-byte ones and far into the text
        {"Name = 'Müller' AND Größe = 12abc", ErrorNumber::kSyntaxError,   "character 31"},
        {"Name = 'ä' AND Größe = 1", ErrorNumber::kUnknownField,           "character 16"},
        {"ID = - 'x'",               ErrorNumber::kSyntaxError,            "sign"},
        {"ID = #1/1/2000#",          ErrorNumber::kSyntaxError,            "'#'"},
        {"TextID = 12",              ErrorNumber::kUnknownField,           "character 1"},   // no such column
        {"Other.ID = 12",            ErrorNumber::kUnknownField,           "character 1"},   // other table
        {"Name = 12",                ErrorNumber::kCriteriaTypeMismatch,   "Name"},
        {"ID = '12'",                ErrorNumber::kCriteriaTypeMismatch,   "ID"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.criteria);
        Status status;
        auto parsed = ParseCriteria(c.criteria);
        if (!parsed.ok()) {
            status = parsed.status();
        } else {
            auto bound = BoundCriteria::Bind(*parsed, kColumns, "TidxTexts");
            // A criteria that parses must fail here; if it binds, the ASSERT ends the test and the
            // remaining cases do not run.
            ASSERT_FALSE(bound.ok());
            status = bound.status();
        }
        EXPECT_EQ(status.number(), c.number) << status.ToString();
        // The expected part may stand in the general description or in the detail, so both are
        // searched as one text.
        EXPECT_NE((status.description() + status.detail()).find(c.detail_part), std::string::npos)
            << status.ToString();
    }
}

TEST(CriteriaTest, SyntaxErrorQuotesTheExpression) {
    auto parsed = ParseCriteria("TextID = ");
    ASSERT_FALSE(parsed.ok());
    // The expression is quoted exactly as given, with its trailing blank before the closing quote.
    EXPECT_EQ(parsed.status().description(), "Syntax error in query expression 'TextID = '.");
}

TEST(CriteriaTest, BoundKeyEqualsTheKeyOfAMatchingRow) {
    // The record set's lookup is keyed by RowKey; a criteria finds a row exactly when the keys agree,
    // whatever order the criteria name the columns in.
    auto a = BoundCriteria::Bind(*ParseCriteria("Type = 0 AND ParentID = 3"), kColumns, "T");
    // The same two conditions as above with their order swapped; both must lead to one key.
    auto b = BoundCriteria::Bind(*ParseCriteria("ParentID = 3 AND Type = 0"), kColumns, "T");
    ASSERT_TRUE(a.ok() && b.ok());
    // Indexes into kColumns, ParentID being 1 and Type 2. They come out ascending although the
    // first criteria names Type before ParentID.
    EXPECT_EQ(a->columns(), (std::vector<size_t>{1, 2}));
    EXPECT_EQ(a->key(), b->key());
    // Three values are enough, because the criteria names no column beyond index 2. The ID of 9 is
    // not named, so it must not influence the key.
    const std::vector<Value> row = {Value::Long(9), Value::Long(3), Value::Integer(0)};
    EXPECT_EQ(a->RowKey([&](size_t i) -> const Value& { return row[i]; }), a->key());
}

}  // namespace
}  // namespace jet::query
