// The check on a file of its own making, damaged one way at a time: each kind of damage must give
// the lines that name it, and only a file that really is shorter than what it names is called cut
// short. The table of kinds and lines is printed, so a run shows what the check says about each.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <set>

#include "jet/engine/database_file.h"
#include "jet/storage/byte_order.h"
#include "jet/storage/usage_map.h"
#include "testlib/engine/database_builder.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"

namespace jet {
namespace {

using testlib::ReadAll;
using testlib::WriteAll;

constexpr uint32_t kPage = 4096;

// Where the fixture keeps things, found through the engine.
struct Places {
    std::vector<uint32_t> data_pages;   // of table Teile, in scan order
    std::vector<uint32_t> index_pages;  // of its index on Name
    schema::RowPointer owned_map;       // its owned-pages usage map
    uint32_t catalog_page = 0;          // the first data page of MSysObjects
};

Places Find(const std::string& path) {
    Places p;
    auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
    EXPECT_TRUE(db.ok());
    auto t = (*db)->Table("Teile");
    EXPECT_TRUE(t.ok());
    p.owned_map = (*t)->owned_pages_map;
    std::set<uint32_t> seen;
    EXPECT_TRUE((*db)
                    ->ScanRowIds(**t,
                                 [&](RowId id) {
                                     if (seen.insert(id.page).second) p.data_pages.push_back(id.page);
                                     return true;
                                 })
                    .ok());
    auto pages = storage::PageFile::Open(DefaultFileSystem(), path, OpenMode::kReadOnly);
    EXPECT_TRUE(pages.ok());
    for (const schema::RealIndexDef& r : (*t)->real_indexes) {
        if (r.columns.size() == 1 && (*t)->columns[r.columns[0].column_id].name == "Name") {
            auto map = storage::ReadUsageMap(**pages, r.usage_map.page, r.usage_map.row);
            EXPECT_TRUE(map.ok());
            p.index_pages = map->pages;
        }
    }
    auto objects = (*db)->Table("MSysObjects");
    EXPECT_TRUE(objects.ok());
    EXPECT_TRUE((*db)
                    ->ScanRowIds(**objects,
                                 [&](RowId id) {
                                     p.catalog_page = id.page;
                                     return false;
                                 })
                    .ok());
    return p;
}

// `count` bytes of page `page` from `from` on set to values of a fixed sequence.
void Scramble(std::vector<uint8_t>& b, uint32_t page, size_t from, size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i) b[page * kPage + from + random() % (kPage - from)] = random() & 0xFF;
}

size_t RowStart(const std::vector<uint8_t>& b, uint32_t page, uint8_t row) {
    return page * kPage + (storage::LoadU16(b.data() + page * kPage + 14 + 2 * row) & 0x1FFF);
}

TEST(CheckDamageKindsTest, EachKindOfDamageGetsTheLinesThatNameIt) {
    testlib::TempDir dir;
    testlib::DatabaseBuilder builder(dir.File("clean.mdb"));
    builder.Table(
        testlib::NewTable("Teile").AutoId("ID").Text("Name", 50).IndexOn("Name").Long("Menge").Memo("Notiz"));
    std::vector<std::vector<dao::Variant>> rows;
    for (int i = 0; i < 1500; ++i) {
        rows.push_back({dao::Variant("Bauteil Nummer " + std::to_string(i * 7919 % 10000)),
                        dao::Variant(int32_t{i}), dao::Variant(std::string(i % 3 == 0 ? 100 : 10, 'x'))});
    }
    const std::string clean = builder.Rows(rows).Build();
    const std::vector<uint8_t> base = ReadAll(clean);
    const Places at = Find(clean);
    ASSERT_GE(at.data_pages.size(), 3u);
    ASSERT_GE(at.index_pages.size(), 2u);
    ASSERT_NE(at.catalog_page, 0u);
    const uint32_t pages = static_cast<uint32_t>(base.size() / kPage);

    struct Case {
        const char* kind;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<std::string> lines;  // each a part of some problem line
        bool cut_short = false;          // the one line is the cut
    };
    const std::vector<Case> kCases = {
        {"random bytes in a data page's rows",
         [&](std::vector<uint8_t>& b) { Scramble(b, at.data_pages[1], 3000, 40, 17); },
         {"table 'Teile' row ", "table 'Teile' index 'Name'"}},
        {"random bytes in an index page's entries",
         [&](std::vector<uint8_t>& b) { Scramble(b, at.index_pages.back(), 0x200, 40, 23); },
         {"table 'Teile' index 'Name'"}},
        {"random bytes in the table's usage map (pages past the end)",
         [&](std::vector<uint8_t>& b) {
             size_t map = RowStart(b, at.owned_map.page, at.owned_map.row);
             b[map + 5 + (pages + 9) / 8] = 0xA5;
         },
         {"table 'Teile': its owned-pages usage map marks", "page(s) past the end of the file"}},
        {"a data page dropped from the table's usage map",
         [&](std::vector<uint8_t>& b) {
             size_t map = RowStart(b, at.owned_map.page, at.owned_map.row);
             uint32_t bit = at.data_pages[1] - storage::LoadU32(b.data() + map + 1);
             b[map + 5 + bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
         },
         {"table 'Teile' index 'Name': entry for row", "matches no row of the table"}},
        {"random bytes in the catalog's rows",
         [&](std::vector<uint8_t>& b) { Scramble(b, at.catalog_page, 0x400, 60, 5); },
         // The catalog is read when the file is opened: the tool prints why it cannot be.
         {"Unrecognized database format. (page " + std::to_string(at.catalog_page) + ": "}},
        {"a data page zeroed",
         [&](std::vector<uint8_t>& b) {
             std::fill(b.begin() + at.data_pages[1] * kPage, b.begin() + (at.data_pages[1] + 1) * kPage, 0);
         },
         {"table 'Teile': page ", "is blank", "matches no row of the table"}},
        {"an index page zeroed",
         [&](std::vector<uint8_t>& b) {
             uint32_t p = at.index_pages.back();
             std::fill(b.begin() + p * kPage, b.begin() + (p + 1) * kPage, 0);
         },
         {"table 'Teile' index 'Name'"}},
        {"the file cut to half its pages",
         [&](std::vector<uint8_t>& b) { b.resize(pages / 2 * kPage); },
         {"the file is cut short"},
         true},
        {"the file cut by its last page",
         [&](std::vector<uint8_t>& b) { b.resize((pages - 1) * kPage); },
         {"the file is cut short"},
         true},
    };
    {
        auto db = DatabaseFile::Open(DefaultFileSystem(), clean, false);
        ASSERT_TRUE(db.ok());
        const auto report = (*db)->CheckFile();
        EXPECT_TRUE(report.problems.empty()) << report.problems.front();
        EXPECT_TRUE(report.notes.empty()) << report.notes.front();
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint8_t> bytes = base;
        c.damage(bytes);
        const std::string path = dir.File("damaged.mdb");
        WriteAll(path, bytes);
        auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
        std::vector<std::string> lines;
        if (db.ok()) {
            lines = (*db)->CheckFile().problems;
        } else {
            lines.push_back(db.status().ToString());  // what the tool prints when it cannot open the file
        }
        std::printf("%s:\n", c.kind);
        for (size_t i = 0; i < lines.size() && i < 4; ++i) std::printf("    %s\n", lines[i].c_str());
        if (lines.size() > 4) std::printf("    ... (%zu lines in all)\n", lines.size());
        for (const std::string& expected : c.lines) {
            bool found = false;
            for (const std::string& l : lines) found = found || l.find(expected) != std::string::npos;
            EXPECT_TRUE(found) << "no line with: " << expected;
        }
        bool cut = false;
        for (const std::string& l : lines) cut = cut || l.find("cut short") != std::string::npos;
        EXPECT_EQ(cut, c.cut_short);
        if (c.cut_short) {
            EXPECT_EQ(lines.size(), 1u);
        }
        EXPECT_EQ(ReadAll(path), bytes);  // the check only reads
    }
}

}  // namespace
}  // namespace jet
