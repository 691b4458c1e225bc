// Keys recomputed from the rows of Access-made files must equal, byte for byte, the entries Access
// wrote, and every index must pass the check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "jet/engine/database_file.h"
#include "jet/index/index_check.h"
#include "jet/index/index_tree.h"
#include "jet/index/key_encoder.h"
#include "jet/index/page_file_store.h"
#include "jet/storage/page_file.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/memory_page_store.h"
#include "testlib/engine/test_paths.h"

namespace jet::index {
namespace {

// Three tests run over a folder of existing database files and skip themselves when the folder is
// absent. The first feeds every .mdb file to CheckFile, which reads rows through the engine and
// index pages through a second, read-only handle, joins them by row id and compares keys. Its
// totals gather in one Tally handed from file to file, so the expectations at the end speak for
// the whole folder. The other two copy a file's pages into a memory store and insert into, or
// damage, the copy, so the files on disk stay as they are.
struct Tally {
    // Every entry walked raises entries, but only an equal key raises matched. multi_column counts
    // matched entries, and descending counts column values within them, so neither is a number of
    // indexes.
    size_t indexes = 0, entries = 0, matched = 0, unencodable = 0, descending = 0, multi_column = 0;
    std::map<uint32_t, size_t> characters;  // characters confirmed in text keys
    std::set<ColumnType> types;             // key column types confirmed
};

// Decodes UTF-8 by hand: the lead byte gives the length n, and 0x3F >> (n - 1) keeps its payload
// bits. For "ä" (C3 A4) n is 2, C3 & 0x1F is 3, and (3 << 6) | 0x24 gives U+00E4. A sequence cut
// off by the end of the string is counted from the bytes there are. Repeated characters count each
// time.
void CountCharacters(const std::string& utf8, Tally& tally) {
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        uint32_t cp = n == 1 ? b : b & (0x3F >> (n - 1));
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        ++tally.characters[cp];
        i += n;
    }
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// An empty result means the file passed. A file that cannot be opened gives a single line, while a
// table that cannot be read adds its line and the walk goes on to the next one.
std::vector<std::string> CheckFile(const std::string& path, Tally& tally) {
    std::vector<std::string> problems;
    auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
    if (!db.ok()) return {path + ": " + db.status().ToString()};
    auto pages = storage::PageFile::Open(DefaultFileSystem(), path, OpenMode::kReadOnly);
    if (!pages.ok()) return {path + ": " + pages.status().ToString()};
    PageFileIndexStore store(**pages);
    for (const CatalogEntry& entry : (*db)->Catalog()) {
        if (entry.type != 1) continue;
        auto table = (*db)->Table(entry.name);
        if (!table.ok()) {
            problems.push_back(entry.name + ": " + table.status().ToString());
            continue;
        }
        const schema::TableDefinition& t = **table;
        std::vector<RowWithId> rows;
        Status scanned = (*db)->ScanRows(t, [&](RowId id, const Row& row) {
            rows.emplace_back(id, row);
            return true;
        });
        if (!scanned.ok()) {
            problems.push_back(entry.name + ": " + scanned.ToString());
            continue;
        }
        for (const std::string& p : CheckTableIndexes(store, t, rows)) problems.push_back(p);
        for (const schema::RealIndexDef& idx : t.real_indexes) {
            ++tally.indexes;
            std::map<schema::RowPointer, const Row*> by_id;
            // The map points into rows, so rows must be complete before this and must not grow
            // afterwards: a reallocation would leave the pointers dangling.
            for (const auto& [id, row] : rows) by_id[id] = &row;
            IndexTree tree(store, idx, t.tdef_page);
            Status s = tree.ForEachEntry([&](const IndexEntry& e) {
                ++tally.entries;
                auto it = by_id.find(e.row);
                // Returning true keeps the walk going. The entry has already been counted, so a
                // missing row, like a key that differs, leaves matched + unencodable short of
                // entries, and the test's sum reports it.
                if (it == by_id.end()) return true;
                auto key = EncodeKey(t, idx, *it->second);
                if (!key.ok()) {
                    ++tally.unencodable;
                    std::printf("  not encodable in %s: %s\n", t.name.c_str(),
                                key.status().description().c_str());
                } else if (*key == e.key) {
                    ++tally.matched;
                    if (idx.columns.size() > 1) ++tally.multi_column;
                    for (const schema::IndexColumn& ic : idx.columns) {
                        int pos = ColumnPosition(t, ic.column_id);
                        const Value& v = (*it->second)[static_cast<size_t>(pos)];
                        if (!ic.ascending) ++tally.descending;
                        // A null confirms no column type and has no text to count, though in a
                        // descending column it has already been counted above.
                        if (v.is_null()) continue;
                        tally.types.insert(t.columns[static_cast<size_t>(pos)].type);
                        if (v.kind() == Value::Kind::kText) CountCharacters(v.text(), tally);
                    }
                }
                return true;
            });
            if (!s.ok()) problems.push_back(entry.name + ": " + s.ToString());
        }
    }
    return problems;
}

TEST(CorpusIndexTest, RecomputedKeysEqualTheEntriesAccessWrote) {
    const std::string dir = testlib::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "jet-corpus not present";
    Tally tally;
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".mdb") continue;
        ++files;
        SCOPED_TRACE(f.path().filename().string());
        std::vector<std::string> problems = CheckFile(f.path().string(), tally);
        for (const std::string& p : problems) ADD_FAILURE() << p;
    }
    // Without these two lower bounds, a folder with no .mdb files would pass with every total at
    // zero.
    EXPECT_GT(files, 0u);
    EXPECT_GT(tally.matched, 0u);
    EXPECT_EQ(tally.matched + tally.unencodable, tally.entries) << "entries whose row was not found";
    EXPECT_EQ(tally.unencodable, 0u) << "every text Access indexed in the corpus has a key";
    std::string chars;
    for (const auto& [cp, n] : tally.characters) {
        // The longest text just fits: 3 characters for " U+", 6 hex digits, 20 digits for a 64-bit
        // count, 2 brackets and the terminator make 32.
        char buf[32];
        std::snprintf(buf, sizeof buf, " U+%04X(%zu)", cp, n);
        chars += buf;
    }
    std::string types;
    for (ColumnType ty : tally.types) types += " " + std::to_string(static_cast<int>(ty));
    std::printf(
        "corpus: %zu files, %zu indexes, %zu entries, %zu keys equal (%zu multi-column, %zu descending "
        "column values), %zu not encodable\n"
        "  column types confirmed:%s\n  characters confirmed:%s\n",
        files, tally.indexes, tally.entries, tally.matched, tally.multi_column, tally.descending,
        tally.unencodable, types.c_str(), chars.c_str());
}

// Our splits must work on trees Access built (child tails, prefix-compressed leaves): every
// Access-made index takes many more entries, in memory, and stays sound and ordered.
TEST(CorpusIndexTest, AccessMadeTreesTakeInsertsAndStaySound) {
    const std::string dir = testlib::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "jet-corpus not present";
    const char* files[] = {"jackcess_compIndexTestV2000.mdb", "jackcess_indexTestV2000.mdb",
                           "jackcess_testIndexPropertiesV2000.mdb", "jackcess_testUnicodeCompV2003.mdb"};
    size_t trees = 0;
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
        ASSERT_TRUE(db.ok());
        const std::string bytes = testlib::ReadText(path);
        for (const CatalogEntry& entry : (*db)->Catalog()) {
            if (entry.type != 1 || entry.system) continue;
            auto table = (*db)->Table(entry.name);
            ASSERT_TRUE(table.ok());
            for (const schema::RealIndexDef& idx : (*table)->real_indexes) {
                // A fresh copy of the whole file for each index, so the inserts into one tree
                // cannot disturb the pages the next tree starts from.
                testlib::MemoryPageStore store;
                for (uint32_t p = 0; p * 4096 < bytes.size(); ++p) {
                    PageBytes page;
                    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(p) * 4096, 4096, page.begin());
                    store.Put(p, page);
                }
                IndexTree tree(store, idx, (*table)->tdef_page);
                std::vector<IndexEntry> before;
                ASSERT_TRUE(tree.ForEachEntry([&](const IndexEntry& e) {
                                    before.push_back(e);
                                    return true;
                                })
                                .ok());
                // An empty index has no keys to repeat; it is left out of trees, so the final
                // count covers only trees that really took inserts.
                if (before.empty()) continue;
                ++trees;
                // Each key again, many times, for rows on pages the file does not have.
                size_t added = 0;
                for (uint32_t round = 0; round < 12; ++round) {
                    for (size_t i = 0; i < before.size(); ++i) {
                        // Each round has its own block of 1024 page numbers with 200 rows to a
                        // page, which fits the 8-bit row number. Round 2, i = 450 gives page
                        // 0x10000 + 2048 + 2 = 0x10802, row 50. The pointers stay distinct as long
                        // as an index has fewer than 204,800 entries.
                        schema::RowPointer row{0x10000 + round * 1024 + static_cast<uint32_t>(i / 200),
                                               static_cast<uint8_t>(i % 200)};
                        ASSERT_TRUE(tree.Insert(before[i].key, row, false).ok());
                        ++added;
                    }
                }
                EXPECT_EQ(Joined(tree.CheckStructure()), "") << entry.name;
                size_t count = 0;
                // The comma expression counts the entry and then returns true, so the walk runs to
                // the end.
                ASSERT_TRUE(tree.ForEachEntry([&](const IndexEntry&) { return ++count, true; }).ok());
                EXPECT_EQ(count, before.size() + added);
                // A sample of every 37th original entry. Its key now belongs to at least 13 rows,
                // the original and one from each round, and the original must still be among them.
                for (size_t i = 0; i < before.size(); i += 37) {
                    auto rows = tree.Find(before[i].key);
                    ASSERT_TRUE(rows.ok());
                    EXPECT_NE(std::find(rows->begin(), rows->end(), before[i].row), rows->end());
                }
            }
        }
    }
    EXPECT_GT(trees, 5u);
}

// Damaged index pages give errors or problem lines, never a crash or an endless walk.
TEST(CorpusIndexTest, RandomlyDamagedIndexPagesAreHandled) {
    const std::string dir = testlib::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "jet-corpus not present";
    const std::string path = dir + "/jackcess_compIndexTestV2000.mdb";
    auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
    ASSERT_TRUE(db.ok());
    auto table = (*db)->Table("Table1");
    ASSERT_TRUE(table.ok());
    const schema::RealIndexDef& idx = (*table)->real_indexes.at(0);
    const std::string bytes = testlib::ReadText(path);
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    size_t failures_seen = 0;
    for (int round = 0; round < 300; ++round) {
        // Rebuilt each round, so damage does not add up from one round to the next.
        testlib::MemoryPageStore store;
        std::vector<uint32_t> index_pages;
        for (uint32_t p = 0; p * 4096 < bytes.size(); ++p) {
            PageBytes page;
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(p) * 4096, 4096, page.begin());
            // Index pages are picked by their first byte across the whole file, so a hit may fall
            // on a page outside the tree under test. That is why a single round is not required to
            // report an error.
            if (page[0] == format::kNodePage || page[0] == format::kLeafPage) index_pages.push_back(p);
            store.Put(p, page);
        }
        // A few random bytes in the header, bitmap or entries of some index page.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) {
            uint32_t p = index_pages[rng() % index_pages.size()];
            // One draw in three is confined to the bytes before the entries; the others may fall
            // anywhere in the page. The loop limit is drawn anew before each pass, so a round
            // writes one to four bytes.
            size_t at = rng() % 3 == 0 ? rng() % format::kEntriesOffset : rng() % 4096;
            store.raw(p)[at] = static_cast<uint8_t>(rng());
        }
        IndexTree tree(store, idx, (*table)->tdef_page);
        size_t n = 0;
        // The callback returns false at the 100,000th entry, which ends a walk that damaged links
        // would otherwise lead round over the same entries.
        Status s = tree.ForEachEntry([&](const IndexEntry&) { return ++n < 100000; });
        failures_seen += !s.ok();
        (void)tree.CheckStructure();
        // The lookup comes before the insert, which may itself change pages. Either may succeed or
        // fail; what matters is that both return.
        auto found = tree.Find(Key{0x7F, 0x80, 0, 0, 1});
        failures_seen += !found.ok();
        auto inserted = tree.Insert(Key{0x7F, 0x80, 0, 0, 2}, schema::RowPointer{0x9000, 1}, false);
        failures_seen += !inserted.ok();
    }
    EXPECT_GT(failures_seen, 0u);  // some damage must have been noticed
}

}  // namespace
}  // namespace jet::index
