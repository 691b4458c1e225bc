// Criteria parsing speed on long texts: "ID = 1 AND Name = 'Gerät 1' AND ..." of growing length,
// tokenized, parsed and bound to a record set's columns. The time per term should stay flat as the
// text grows (positions of tokens and repeated columns used to cost the square of the length).
// Usage: bench_jet_criteria [terms...]   (default 1000 10000 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jet/query/criteria.h"

namespace {

std::vector<jet::schema::ColumnDef> Columns() {
    std::vector<jet::schema::ColumnDef> columns(2);
    columns[0].name = "ID";
    columns[0].type = jet::ColumnType::kLong;
    columns[1].name = "Name";
    columns[1].type = jet::ColumnType::kText;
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    for (int terms : sizes)
        if (int rc = Run(terms)) return rc;
    return 0;
}
