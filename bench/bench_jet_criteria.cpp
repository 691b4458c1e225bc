// Criteria parsing speed on long texts: "ID = 1 AND Name = 'Gerät 1' AND ..." of growing length,
// tokenized, parsed and bound to a record set's columns. The time per term should stay flat as the
// text grows (positions of tokens and repeated columns used to cost the square of the length).
// Then the short searches of the text merge ("ID = 123", "ParentID = 7 AND Name = 'Kessel'",
// "ParentID =0 AND Type = -100"), each literal new, parsed and bound in full against the binding
// by shape that FindFirst uses (criteria_cache.h), and the same texts searched again.
// Usage: bench_jet_criteria [terms...]   (default 1000 10000 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/query/criteria.h"
#include "jet/query/criteria_cache.h"
#include "jet/query/text_collation.h"

namespace {

std::vector<jet::schema::ColumnDef> Columns() {
    std::vector<jet::schema::ColumnDef> columns(2);
    columns[0].name = "ID";
    columns[0].type = jet::ColumnType::kLong;
    columns[1].name = "Name";
    columns[1].type = jet::ColumnType::kText;
    columns.emplace_back().name = "ParentID";
    columns.back().type = jet::ColumnType::kLong;
    columns.emplace_back().name = "Type";
    columns.back().type = jet::ColumnType::kInteger;
    return columns;
}

int Run(int terms) {
    std::string text;
    for (int i = 0; i < terms; ++i) {
        if (i > 0) text += " AND ";
        text += i % 2 ? "Name = 'Ger\xC3\xA4t 1'" : "ID = 1";
    }
    const std::vector<jet::schema::ColumnDef> columns = Columns();
    const auto start = std::chrono::steady_clock::now();
    auto criteria = jet::query::ParseCriteria(text);
    if (!criteria.ok())
        return std::fprintf(stderr, "parse failed: %s\n", criteria.status().ToString().c_str()), 1;
    auto bound = jet::query::BoundCriteria::Bind(*criteria, columns, "TidxTexts");
    if (!bound.ok()) return std::fprintf(stderr, "bind failed: %s\n", bound.status().ToString().c_str()), 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%7d terms  %8zu bytes  %9.4f s  %7.3f us/term\n", terms, text.size(), seconds,
                seconds * 1e6 / terms);
    return 0;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int RunMergeSearches(int count) {
    const std::vector<jet::schema::ColumnDef> columns = Columns();
    std::unordered_map<std::string, size_t> by_name;
    for (size_t i = 0; i < columns.size(); ++i) by_name.emplace(jet::query::FoldCase(columns[i].name), i);
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
            case 0:
                texts.push_back("ID = " + std::to_string(i));
                break;
            case 1:
                texts.push_back("ParentID = " + std::to_string(i / 50) + " AND Name = 'Kessel " +
                                std::to_string(i) + "'");
                break;
            default:
                texts.push_back("ParentID =0 AND Type = -" + std::to_string(i % 1000));
        }
    }
    size_t keys = 0;
    auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
        auto criteria = jet::query::ParseCriteria(text);
        auto bound = jet::query::BoundCriteria::Bind(*criteria, columns, "TidxTexts", &by_name);
        keys += bound->key().size();
    }
    const double full = SecondsSince(start);
    jet::query::CriteriaCache cache(columns, "TidxTexts", by_name);
    start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
        if (!cache.Bind(text)) return std::fprintf(stderr, "the cache declined %s\n", text.c_str()), 1;
        keys += cache.key().size();
    }
    const double by_shape = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        cache.Bind(texts[static_cast<size_t>(i % 3)]);  // the same three texts again and again
        keys += cache.key().size();
    }
    const double repeated = SecondsSince(start);
    std::printf(
        "%d merge searches: parse + bind %.3f us each, by shape %.3f us each, repeated %.3f us each"
        " (%zu key bytes)\n",
        count, full * 1e6 / count, by_shape * 1e6 / count, repeated * 1e6 / count, keys);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    for (int terms : sizes)
        if (int rc = Run(terms)) return rc;
    return RunMergeSearches(300000);
}
