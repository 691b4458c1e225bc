// Index maintenance speed: rows added to a table with three indexes (Long primary key, unique Text,
// plain Long), then one lookup and one key-changing update per row. Pages live in memory, so this
// measures the index code alone (key encoding, tree descent, splits, page encoding).
// Usage: bench_jet_index [rows...]   (default 10000 100000)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "jet/index/index_page.h"
#include "jet/index/index_tree.h"
#include "jet/index/table_indexes.h"
#include "testlib/engine/index_test_table.h"

namespace {

using namespace jet;

// Keeps each page as its encoded bytes under its page number. A page exists only once EmptyRoot or
// WritePage has stored it; reading another number returns a Corrupt status instead of a blank
// page.
class PagesInMemory : public index::IndexPageStore {
 public:
    Status ReadPage(uint32_t n, index::PageBytes& out) override {
        auto it = pages_.find(n);
        if (it == pages_.end()) return Status::Corrupt(n, "no such page");
        out = it->second;
        return Status::OK();
    }
    Status WritePage(uint32_t n, const index::PageBytes& bytes) override {
        pages_[n] = bytes;
        return Status::OK();
    }
    // Hands out a number only: the page is not in the map, nor counted by page_count, until its
    // first WritePage. The counter starts at 100 and takes no notice of EmptyRoot, so root pages
    // must have numbers below that or they would be handed out again.
    Result<uint32_t> AllocateIndexPage(const schema::RealIndexDef&) override { return next_++; }
    void EmptyRoot(uint32_t n, uint32_t owner) {
        index::IndexPage page;
        page.number = n;
        page.owner = owner;
        pages_[n] = index::EncodeIndexPage(page);
    }
    size_t page_count() const { return pages_.size(); }

 private:
    std::unordered_map<uint32_t, index::PageBytes> pages_;
    uint32_t next_ = 100;
};

schema::TableDefinition Table() { return testlib::IndexTestTable(2); }

// Multiplying by 7919 modulo the prime 1000003 scatters consecutive rows over the key range while
// keeping their names distinct: 1 gives 7919, 127 gives 5710. Inserts therefore don't simply
// append at the end of the text index.
std::string NameOf(int i) { return "Meldetext Nr. " + std::to_string(i * 7919 % 1000003) + " Ger\xC3\xA4t"; }

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Run(int rows) {
    schema::TableDefinition table = Table();
    PagesInMemory store;
    for (const auto& idx : table.real_indexes) store.EmptyRoot(idx.root_page, table.tdef_page);
    index::TableIndexes indexes(store, table);
    // Invented row addresses, 50 to a page from page 200 on: row 123 becomes page 202, slot 23. No
    // data page is stored for them.
    auto row_id = [](int i) {
        return schema::RowPointer{static_cast<uint32_t>(200 + i / 50), static_cast<uint8_t>(i % 50)};
    };
    auto values = [](int i, int parent) {
        return std::vector<Value>{Value::Long(i), Value::Text(NameOf(i)), Value::Long(parent)};
    };

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rows; ++i) {
        // The third value cycles through 0 to 99, so its index collects many equal keys that only
        // the row pointer tells apart.
        auto plan = indexes.PrepareInsert(values(i, i % 100));
        // The comma expression drops fprintf's result and returns 1.
        if (!plan.ok() || !indexes.ApplyChanges(table, *plan, row_id(i)).ok())
            return std::fprintf(stderr, "insert %d failed\n", i), 1;
    }
    double insert_s = Seconds(start);

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < rows; ++i) {
        // Parent 0 differs from most stored rows, which does no harm as long as this index's key
        // is built from the name alone.
        Result<index::Key> key = index::EncodeKey(table, table.real_indexes[1], values(i, 0));
        auto found = indexes.tree(1).Find(*key);
        if (!found.ok() || found->size() != 1) return std::fprintf(stderr, "lookup %d failed\n", i), 1;
        // The old values must repeat what the insert stored. Only the parent moves, for example 99
        // to 100 for row 199.
        auto plan = indexes.PrepareUpdate(row_id(i), values(i, i % 100), values(i, i % 100 + 1));
        if (!plan.ok() || !indexes.ApplyChanges(table, *plan, row_id(i)).ok())
            return std::fprintf(stderr, "update %d failed\n", i), 1;
    }
    double update_s = Seconds(start);

    // The same inserts through the one-off calls, which decode the pages again for every row.
    schema::TableDefinition fresh = Table();
    PagesInMemory store2;
    for (const auto& idx : fresh.real_indexes) store2.EmptyRoot(idx.root_page, fresh.tdef_page);
    // Capped because each call decodes its pages anew; the time is divided by this count, not by
    // rows.
    const int one_off_rows = std::min(rows, 20000);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < one_off_rows; ++i) {
        auto plan = index::PrepareInsert(store2, fresh, values(i, i % 100));
        if (!plan.ok() || !index::ApplyChanges(store2, fresh, *plan, row_id(i)).ok())
            return std::fprintf(stderr, "one-off insert %d failed\n", i), 1;
    }
    double one_off_s = Seconds(start);

    // The peak covers the whole process so far, including store2 and any earlier size, so it never
    // falls from one size to the next.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%7d rows: insert %.3f s (%.2f us/row, 3 indexes), lookup+update %.3f s (%.2f us/row), "
        "%zu index pages, peak RSS %ld MiB; one-off calls: %.2f us/row over %d rows\n",
        rows, insert_s, insert_s * 1e6 / rows, update_s, update_s * 1e6 / rows, store.page_count(),
        usage.ru_maxrss / 1024, one_off_s * 1e6 / one_off_rows, one_off_rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};
    for (int n : sizes) {
        // The first failing size ends the run and supplies the exit status.
        if (int rc = Run(n); rc != 0) return rc;
    }
    return 0;
}
