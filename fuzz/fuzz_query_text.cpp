// libFuzzer target over the criteria and SQL texts the record sets parse: the input is one text,
// parsed as a criteria and as a query. A text that does not parse must give a syntax error (3075,
// or 3131 for a FROM clause) whose detail names a character position inside the text or just past
// its end; a parsed text must hold what the grammar promises, bind to a fixed set of columns (or
// give 3070/3464) and have its text literals folded and sorted. Anything else, a crash or a
// sanitizer report, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "jet/query/criteria.h"
#include "jet/query/select_statement.h"
#include "jet/query/sort_value.h"
#include "jet/query/text_collation.h"

namespace {

// Characters (UTF-8 lead bytes and single bytes) in the text: the largest position an error may
// name is one past them.
size_t CharCount(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The position in "at character N: ..." of an error's detail, 0 when there is none.
size_t NamedPosition(const std::string& detail) {
    const std::string marker = "at character ";
    const size_t at = detail.find(marker);
    if (at == std::string::npos) return 0;
    return std::strtoull(detail.c_str() + at + marker.size(), nullptr, 10);
}

void CheckSyntaxError(const jet::Status& status, std::string_view text) {
    Require(status.number() == jet::ErrorNumber::kSyntaxError ||
            status.number() == jet::ErrorNumber::kFromClauseSyntax);
    const size_t position = NamedPosition(status.detail());
    Require(position >= 1 && position <= CharCount(text) + 1);
}

std::vector<jet::schema::ColumnDef> Columns() {
    std::vector<jet::schema::ColumnDef> columns;
    auto add = [&](const char* name, jet::ColumnType type) {
        jet::schema::ColumnDef c;
        c.name = name;
        c.type = type;
        columns.push_back(c);
    };
    add("Name", jet::ColumnType::kText);
    add("ParentID", jet::ColumnType::kLong);
    add("Notes", jet::ColumnType::kMemo);
    add("Flag", jet::ColumnType::kBoolean);
    add("Ratio", jet::ColumnType::kSingle);
    add("Größe", jet::ColumnType::kDouble);
    add("Data", jet::ColumnType::kBinary);
    return columns;
}

void CheckCriteria(const jet::query::Criteria& criteria, std::string_view text) {
    static const std::vector<jet::schema::ColumnDef> columns = Columns();
    Require(!criteria.terms.empty());
    const size_t characters = CharCount(text);
    for (const jet::query::Comparison& c : criteria.terms) {
        Require(!c.column.empty());
        Require(c.position >= 1 && c.position <= characters);
        if (c.value.kind == jet::query::Literal::Kind::kText) {
            jet::query::SortValue v = jet::query::MakeSortValue(jet::Value::Text(c.value.text));
            Require(jet::query::CompareSortValues(v, v) == 0);
            Require(jet::query::CompareText(c.value.text, c.value.text) == 0);
            Require(jet::query::FoldCase(jet::query::FoldCase(c.value.text)) ==
                    jet::query::FoldCase(c.value.text));
        }
    }
    auto bound = jet::query::BoundCriteria::Bind(criteria, columns, "TidxGroups");
    if (!bound.ok()) {
        Require(bound.status().number() == jet::ErrorNumber::kUnknownField ||
                bound.status().number() == jet::ErrorNumber::kCriteriaTypeMismatch);
        return;
    }
    Require(!bound->columns().empty() && bound->columns().size() <= criteria.terms.size());
    for (size_t i = 1; i < bound->columns().size(); ++i)
        Require(bound->columns()[i - 1] < bound->columns()[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto criteria = jet::query::ParseCriteria(text);
    if (criteria.ok())
        CheckCriteria(*criteria, text);
    else
        CheckSyntaxError(criteria.status(), text);

    auto select = jet::query::ParseSelect(text);
    if (select.ok()) {
        Require(jet::query::LooksLikeSelect(text));
        Require(!select->table.empty());
        Require(select->all_columns == select->columns.empty());
        if (select->where) CheckCriteria(*select->where, text);
    } else {
        CheckSyntaxError(select.status(), text);
    }
    return 0;
}
