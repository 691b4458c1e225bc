// sortkeys-crosscheck FILE...
// Compares the text-index entries that Access stored in existing files with the keys the engine
// computes for the same rows, and prints the figures: entries compared, equal, different, not
// encodable, and how many distinct characters the equal keys confirm. Every entry that differs is
// listed with both keys (at most 20 a file), so that a table fault or a missing context rule shows.
// With --dump, the stored bytes of every entry's text column are printed too (see DumpTextPart), for
// working out context rules and other sort orders from the keys Access wrote. With
// --as-general, text columns of any sort order are computed in the General sort order (to see where
// another order's stored keys agree with it).
// A development tool: nothing in the build or the tests depends on it.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jet/engine/database_file.h"
#include "jet/file_system.h"
#include "jet/index/index_tree.h"
#include "jet/index/key_encoder.h"
#include "jet/index/page_file_store.h"
#include "jet/storage/page_file.h"

namespace {

using jet::ColumnType;

bool dump_entries = false;
bool as_general = false;

struct Figures {
    size_t entries = 0, equal = 0, different = 0, unencodable = 0, rowless = 0;
    std::set<uint32_t> confirmed;       // characters in keys that came out equal
    std::map<uint16_t, size_t> orders;  // text sort orders met, by entries
};

std::string Hex(const jet::index::Key& k) {
    std::string s;
    char b[4];
    for (uint8_t x : k) {
        std::snprintf(b, sizeof b, "%02X", x);
        s += b;
    }
    return s;
}

void AddCharacters(const std::string& utf8, std::set<uint32_t>& out) {
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        uint32_t cp = n == 1 ? b : b & (0x3Fu >> (n - 1));
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        out.insert(cp);
        i += n;
    }
}

bool HasTextColumn(const jet::schema::TableDefinition& t, const jet::schema::RealIndexDef& idx) {
    for (const auto& ic : idx.columns) {
        const int pos = jet::index::ColumnPosition(t, ic.column_id);
        if (pos < 0) continue;
        const ColumnType type = t.columns[static_cast<size_t>(pos)].type;
        if (type == ColumnType::kText || type == ColumnType::kMemo) return true;
    }
    return false;
}

std::string TextsOf(const jet::schema::TableDefinition& t, const jet::schema::RealIndexDef& idx,
                    const jet::Row& row) {
    std::string s;
    for (const auto& ic : idx.columns) {
        const int pos = jet::index::ColumnPosition(t, ic.column_id);
        if (pos < 0) continue;
        const jet::Value& v = row[static_cast<size_t>(pos)];
        if (!v.is_null() && v.kind() == jet::Value::Kind::kText) s += (s.empty() ? "" : " | ") + v.text();
    }
    return s;
}

// For an index whose last column is its only text column (ascending), prints the stored bytes of
// that column (flag byte first) and the text, once the columns before it are seen to be encoded
// as we encode them: "hex TAB sort-order/version TAB text".
void DumpTextPart(const jet::schema::TableDefinition& t, const jet::schema::RealIndexDef& idx,
                  const jet::Row& row, const jet::index::Key& stored) {
    jet::index::Key prefix;
    for (size_t i = 0; i < idx.columns.size(); ++i) {
        const int pos = jet::index::ColumnPosition(t, idx.columns[i].column_id);
        if (pos < 0) return;
        const auto& col = t.columns[static_cast<size_t>(pos)];
        const jet::Value& v = row[static_cast<size_t>(pos)];
        const bool text = col.type == ColumnType::kText || col.type == ColumnType::kMemo;
        if (i + 1 < idx.columns.size()) {
            if (text || !jet::index::AppendColumnKey(col, idx.columns[i].ascending, v, prefix).ok()) return;
            continue;
        }
        if (!text || !idx.columns[i].ascending || v.is_null() || stored.size() < prefix.size() ||
            !std::equal(prefix.begin(), prefix.end(), stored.begin())) {
            return;
        }
        std::printf(
            "%s\t%u/%u\t%s\n",
            Hex(jet::index::Key(stored.begin() + static_cast<std::ptrdiff_t>(prefix.size()), stored.end()))
                .c_str(),
            col.sort_order, col.sort_version, v.text().c_str());
    }
}

void CheckFile(const std::string& path, Figures& all) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    auto pages = jet::storage::PageFile::Open(jet::DefaultFileSystem(), path, jet::OpenMode::kReadOnly);
    if (!db.ok() || !pages.ok()) {
        std::printf("%s: cannot be read\n", path.c_str());
        return;
    }
    jet::index::PageFileIndexStore store(**pages);
    Figures here;
    size_t listed = 0;
    for (const jet::CatalogEntry& entry : (*db)->Catalog()) {
        if (entry.type != 1) continue;
        auto table = (*db)->Table(entry.name);
        if (!table.ok()) continue;
        jet::schema::TableDefinition t = **table;
        if (as_general) {
            for (auto& col : t.columns) col.sort_order = 0x0409, col.sort_version = 0;
        }
        std::map<jet::schema::RowPointer, jet::Row> rows;
        if (!(*db)
                 ->ScanRows(t,
                            [&](jet::RowId id, const jet::Row& row) { return rows.emplace(id, row), true; })
                 .ok()) {
            std::printf("%s: rows of %s cannot be read\n", path.c_str(), t.name.c_str());
            continue;
        }
        for (const jet::schema::RealIndexDef& idx : t.real_indexes) {
            if (!HasTextColumn(t, idx)) continue;
            jet::index::IndexTree tree(store, idx, t.tdef_page);
            (void)tree.ForEachEntry([&](const jet::index::IndexEntry& e) {
                ++here.entries;
                auto it = rows.find(e.row);
                if (it == rows.end()) return ++here.rowless, true;
                for (const auto& ic : idx.columns) {
                    const int pos = jet::index::ColumnPosition(t, ic.column_id);
                    const auto& col = t.columns[static_cast<size_t>(pos)];
                    if (col.type == ColumnType::kText || col.type == ColumnType::kMemo) {
                        ++here.orders[(*table)->columns[static_cast<size_t>(pos)].sort_order];
                    }
                }
                if (dump_entries) DumpTextPart(t, idx, it->second, e.key);
                auto key = jet::index::EncodeKey(t, idx, it->second);
                if (!key.ok()) {
                    ++here.unencodable;
                    if (listed++ < 20) {
                        std::printf("  %s index %u not encodable: %s\n", t.name.c_str(), idx.number,
                                    key.status().description().c_str());
                    }
                } else if (*key == e.key) {
                    ++here.equal;
                    for (const auto& ic : idx.columns) {
                        const int pos = jet::index::ColumnPosition(t, ic.column_id);
                        const jet::Value& v = it->second[static_cast<size_t>(pos)];
                        if (!v.is_null() && v.kind() == jet::Value::Kind::kText)
                            AddCharacters(v.text(), here.confirmed);
                    }
                } else {
                    ++here.different;
                    if (listed++ < 20) {
                        std::printf("  %s index %u \"%s\"\n    stored %s\n    ours   %s\n", t.name.c_str(),
                                    idx.number, TextsOf(t, idx, it->second).c_str(), Hex(e.key).c_str(),
                                    Hex(*key).c_str());
                    }
                }
                return true;
            });
        }
    }
    std::string orders;
    for (const auto& [order, n] : here.orders)
        orders += " " + std::to_string(order) + ":" + std::to_string(n);
    std::printf(
        "%s: %zu text entries, %zu equal, %zu different, %zu not encodable, %zu without a row; "
        "%zu characters confirmed; sort orders%s\n",
        path.c_str(), here.entries, here.equal, here.different, here.unencodable, here.rowless,
        here.confirmed.size(), orders.c_str());
    all.entries += here.entries;
    all.equal += here.equal;
    all.different += here.different;
    all.unencodable += here.unencodable;
    all.rowless += here.rowless;
    all.confirmed.insert(here.confirmed.begin(), here.confirmed.end());
    for (const auto& [order, n] : here.orders) all.orders[order] += n;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--dump") {
            dump_entries = true;
        } else if (option == "--as-general") {
            as_general = true;
        } else {
            std::fprintf(stderr, "sortkeys-crosscheck: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: sortkeys-crosscheck [--dump] [--as-general] FILE...\n");
        return 2;
    }
    Figures all;
    for (int i = first; i < argc; ++i) CheckFile(argv[i], all);
    size_t beyond_latin = 0;
    for (uint32_t c : all.confirmed) beyond_latin += c > 0x24F;
    std::printf(
        "all: %zu text entries, %zu equal, %zu different, %zu not encodable, %zu without a row; "
        "%zu characters confirmed (%zu beyond Latin)\n",
        all.entries, all.equal, all.different, all.unencodable, all.rowless, all.confirmed.size(),
        beyond_latin);
    return all.different == 0 ? 0 : 1;
}
