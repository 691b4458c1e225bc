/*
 * Damages one corpus database in memory, one way per case, and requires the engine's file check to
 * report it in a line holding the expected text. Find opens the undamaged file first to learn
 * which pages matter, RowStart turns a page and row into a byte offset, and the damage functions
 * edit bytes at offsets worked out from these. The undamaged bytes must first check without a
 * problem, so that a line in a later case comes from its damage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jet/engine/database_file.h"
#include "jet/storage/byte_order.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace jet {
namespace {

using testlib::ReadAll;
using testlib::WriteAll;

// Where things are in meza_test.mdb, found with the engine itself.
struct Layout {
    schema::RowPointer owned_map;
    // Stays 0 when the table can't be read or has no rows; the test stops on that before it
    // computes an offset.
    uint32_t first_data_page = 0;
};

Layout Find(const std::string& path) {
    Layout l;
    auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
    EXPECT_TRUE(db.ok()) << db.status().ToString();
    if (!db.ok()) return l;
    auto t = (*db)->Table("merchant_taylors");
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    if (!t.ok()) return l;
    l.owned_map = (*t)->owned_pages_map;
    // Returning false ends the scan at the first row, so the page kept is one that surely holds a
    // live row.
    Status s = (*db)->ScanRows(**t, [&](RowId id, const Row&) {
        l.first_data_page = id.page;
        return false;
    });
    EXPECT_TRUE(s.ok());
    return l;
}

// Row offsets are two-byte entries from byte 14 of the page, and the mask keeps the low 13 bits,
// dropping the flags above them. For page 1, row 0 the entry is at 4110; a stored 0x4F00 gives
// 4096 + 0x0F00 = 7936.
size_t RowStart(const std::vector<uint8_t>& b, uint32_t page, uint8_t row) {
    return page * 4096 + (storage::LoadU16(b.data() + page * 4096 + 14 + 2 * row) & 0x1FFF);
}

TEST(DatabaseFileCheckTest, FindsDamageTheScansWouldHideOrTheAllocatorWouldRepeat) {
    if (testlib::CorpusDir().empty()) GTEST_SKIP() << "jet-corpus not present";
    std::string original = testlib::CorpusDir() + "/meza_test.mdb";
    const std::vector<uint8_t> base = ReadAll(original);
    const Layout l = Find(original);
    ASSERT_NE(l.first_data_page, 0u);

    enum Kind { kProblem, kNote, kOnlyProblem };  // kOnlyProblem: the one line reported
    struct Case {
        const char* why;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* expected;  // part of a reported line
        Kind kind = kProblem;
    };
    const std::vector<Case> kCases = {
        {"data page dropped from the table's usage map: its index entries name rows no reader sees",
         [&](std::vector<uint8_t>& b) {
             size_t map = RowStart(b, l.owned_map.page, l.owned_map.row);
             // The map row holds its first page number at byte 1 and its bits from byte 5. With
             // start 0 and page 30, bit 30 is byte 3, mask 0x40.
             uint32_t start = storage::LoadU32(b.data() + map + 1);
             uint32_t bit = l.first_data_page - start;
             b[map + 5 + bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
         },
         "matches no row of the table"},
        {"a page of the table's rows that no map and no index names, as Access leaks them",
         [&](std::vector<uint8_t>& b) {
             // Copied out first, because inserting a vector's own range into itself is not
             // allowed. The new page's number is the old page count.
             std::vector<uint8_t> copy(b.begin() + l.first_data_page * 4096,
                                       b.begin() + (l.first_data_page + 1) * 4096);
             const uint32_t page = static_cast<uint32_t>(b.size() / 4096);
             b.insert(b.end(), copy.begin(), copy.end());
             // Not free either: Access's free map marks the pages past the old end.
             size_t map = RowStart(b, 1, 0);
             uint32_t bit = page - storage::LoadU32(b.data() + map + 1);
             b[map + 5 + bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
         },
         "holds rows but is in no usage map", kNote},
        {"file cut to 7 of its pages", [](std::vector<uint8_t>& b) { b.resize(7 * 4096); }, "cut short",
         kOnlyProblem},
        {"file cut to 14 of its pages", [](std::vector<uint8_t>& b) { b.resize(14 * 4096); }, "cut short",
         kOnlyProblem},
        {"file cut to all but its last page", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4096); },
         "cut short", kOnlyProblem},
        {"the catalog's own rows gone (its data page released)",
         [&](std::vector<uint8_t>& b) {
             for (size_t p = 3; p * 4096 < b.size(); ++p) {
                 // Data pages owned by MSysObjects (TDEF page 2).
                 if (b[p * 4096] == 0x01 && storage::LoadU32(b.data() + p * 4096 + 4) == 2)
                     b[p * 4096] = 0x09;
             }
         },
         "the catalog cannot be read", kOnlyProblem},
        {"page in use marked free in the global map",
         [&](std::vector<uint8_t>& b) {
             // Here a set bit means free, the reverse of the table's own map, where a set bit
             // means the page belongs to the table.
             size_t map = RowStart(b, 1, 0);
             uint32_t start = storage::LoadU32(b.data() + map + 1);
             uint32_t bit = l.first_data_page - start;
             b[map + 5 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
         },
         "is marked free in the global map"},
        {"row whose column count overruns it",
         [&](std::vector<uint8_t>& b) {
             storage::StoreU16(b.data() + RowStart(b, l.first_data_page, 0), 0xFFFF);
         },
         "row shorter than its null mask"},
    };
    testlib::TempDir dir;
    {
        std::string path = dir.File("clean.mdb");
        WriteAll(path, base);
        auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
        ASSERT_TRUE(db.ok());
        EXPECT_TRUE((*db)->Check().empty());
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> bytes = base;
        c.damage(bytes);
        std::string path = dir.File("damaged.mdb");
        WriteAll(path, bytes);
        auto db = DatabaseFile::Open(DefaultFileSystem(), path, c.kind != kOnlyProblem);
        ASSERT_TRUE(db.ok()) << db.status().ToString();
        const DatabaseFile::CheckReport report = (*db)->CheckFile();
        // A note case looks in the notes and then requires that there are no problems, since a
        // leaked page harms no row.
        const std::vector<std::string>& lines = c.kind == kNote ? report.notes : report.problems;
        ASSERT_FALSE(lines.empty());
        bool found = false;
        for (const std::string& p : lines) found = found || p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << lines.front();
        if (c.kind == kNote) {
            for (const std::string& p : report.problems) ADD_FAILURE() << p;
        }
        if (c.kind == kOnlyProblem) {
            EXPECT_EQ(lines.size(), 1u);
        }
        // Compared with the damaged bytes, not the base: the check must leave the file alone even
        // when it is open for writing.
        EXPECT_EQ(ReadAll(path), bytes);
    }
}

}  // namespace
}  // namespace jet
