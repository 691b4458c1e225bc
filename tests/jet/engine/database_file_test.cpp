/*
 * Reads databases through the engine and holds the result against a second source: scanned rows
 * against rows read by id, index entries against scanned rows, values read against values
 * inserted. Tests that need corpus files skip or pass over those cases when the corpus is absent,
 * while the column type test builds its own file. Where a file is opened for writing but must not
 * change, its bytes are compared before and after.
 */
#include "jet/engine/database_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "jet/create/database_creator.h"
#include "jet/storage/header_page.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace jet {
namespace {

namespace fs = std::filesystem;

using testlib::ReadAll;
using testlib::WriteAll;

// Sorted because a directory is listed in no fixed order, so failures come in the same order on
// each run. Without a corpus the list is empty.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    if (testlib::CorpusDir().empty()) return files;
    for (const auto& e : fs::directory_iterator(testlib::CorpusDir())) {
        if (e.path().extension() == ".mdb") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Corpus(const char* name) { return testlib::CorpusDir() + "/" + name; }

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// must leave the test body itself. The caller supplies the closing semicolon.
#define SKIP_WITHOUT_CORPUS() \
    if (testlib::CorpusDir().empty()) GTEST_SKIP() << "jet-corpus not present"

// Every table of every corpus file, system tables included, reads completely, and reading leaves
// the file byte-identical even when it is opened for writing.
TEST(DatabaseFileTest, ReadsEveryTableOfTheCorpusWithoutChangingIt) {
    SKIP_WITHOUT_CORPUS();
    testlib::TempDir dir;
    for (const std::string& original : CorpusFiles()) {
        SCOPED_TRACE(original);
        std::string path = dir.File("copy.mdb");
        // Remove, then copy: copy_file's overwrite fails on an existing target in mingw's libstdc++ 12.
        fs::remove(path);
        fs::copy_file(original, path);
        // The copy can inherit read-only permissions from the corpus file, which would make
        // opening it for writing fail.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        std::vector<uint8_t> before = ReadAll(path);
        {
            // The inner scope closes the database before the bytes are compared, so anything
            // written on closing would show up too.
            auto db = DatabaseFile::Open(DefaultFileSystem(), path, true);
            ASSERT_TRUE(db.ok()) << db.status().ToString();
            size_t tables = 0;
            for (const CatalogEntry& e : (*db)->Catalog()) {
                // Type 1 entries are the tables. System tables pass here, unlike in the index
                // test, which also tests e.system.
                if (e.type != 1) continue;
                auto t = (*db)->Table(e.name);
                ASSERT_TRUE(t.ok()) << e.name << ": " << t.status().ToString();
                size_t rows = 0;
                Status s = (*db)->ScanRows(**t, [&](RowId id, const Row& row) {
                    EXPECT_EQ(row.size(), (*t)->columns.size());
                    // Each row is fetched again by its id while the scan is still running, so the
                    // two ways of reading must agree and must not disturb each other. The ok()
                    // test comes first because a failed result has no row to compare.
                    auto again = (*db)->ReadRow(**t, id);
                    EXPECT_TRUE(again.ok() && *again == row)
                        << e.name << " row " << id.page << ":" << int(id.row);
                    ++rows;
                    return true;
                });
                ASSERT_TRUE(s.ok()) << e.name << ": " << s.ToString();
                ++tables;
            }
            EXPECT_GE(tables, 4u);  // at least the Jet system tables
        }
        EXPECT_EQ(ReadAll(path), before);
    }
}

TEST(DatabaseFileTest, ReadsOverflowRowsDeletedRowsAndOldRows) {
    SKIP_WITHOUT_CORPUS();
    auto db = DatabaseFile::Open(DefaultFileSystem(), Corpus("jackcess_overflowTestV2000.mdb"), false);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto t = (*db)->Table("table1");  // names compare without regard to case
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    std::vector<std::string> first;
    int relocated = 0;
    Status s = (*db)->ScanRows(**t, [&](RowId id, const Row& row) {
        // Nulls are replaced by a marker, so text() is called only on a value that is there.
        first.push_back(row[0].is_null() ? "(null)" : row[0].text());
        auto again = (*db)->ReadRow(**t, id);
        EXPECT_TRUE(again.ok());
        relocated += id.page != 0;
        return true;
    });
    ASSERT_TRUE(s.ok()) << s.ToString();
    // 7 live rows; the deleted ones are skipped, the relocated ones read at their new place.
    EXPECT_EQ(first.size(), 7u);
    EXPECT_NE(std::find(first.begin(), first.end(), "row7col1"), first.end());
}

// Every index of the corpus lists each row of its table once (the export orders rows this way).
TEST(DatabaseFileTest, IndexEntriesNameEveryRow) {
    SKIP_WITHOUT_CORPUS();
    size_t walked = 0;
    for (const char* name : {"jackcess_compIndexTestV2000.mdb", "jackcess_testIndexPropertiesV2000.mdb"}) {
        SCOPED_TRACE(name);
        auto db = DatabaseFile::Open(DefaultFileSystem(), Corpus(name), false);
        ASSERT_TRUE(db.ok());
        for (const CatalogEntry& e : (*db)->Catalog()) {
            if (e.type != 1 || e.system) continue;
            auto t = (*db)->Table(e.name);
            ASSERT_TRUE(t.ok());
            std::set<RowId> rows;
            ASSERT_TRUE(
                (*db)->ScanRows(**t, [&](RowId id, const Row&) { return rows.insert(id).second; }).ok());
            for (const schema::RealIndexDef& index : (*t)->real_indexes) {
                std::set<RowId> seen;
                Status s = (*db)->ForEachIndexEntry(**t, index, [&](RowId id) {
                    EXPECT_TRUE(rows.count(id)) << e.name;
                    // A repeated entry ends the walk, leaving out of seen the rows that only later
                    // entries name, so the comparison with rows fails.
                    return seen.insert(id).second;
                });
                ASSERT_TRUE(s.ok()) << s.ToString();
                // An index that ignores nulls may leave rows out, so for it only the check above
                // holds: each entry names an existing row.
                if (!index.ignore_nulls()) {
                    EXPECT_EQ(seen, rows) << e.name << " index " << index.number;
                }
                walked += seen.size();
            }
        }
    }
    // Keeps the test from passing because it found few or no indexes to walk.
    EXPECT_GT(walked, 512u);
}

// The types no Access-made corpus file has (Byte, Single, GUID, Binary, Numeric with a scale, a memo
// over several pages), written by our writer into a new file and read back after reopening, with
// Nulls between them.
TEST(DatabaseFileTest, ReadsEveryColumnTypeOfAnEngineMadeFile) {
    testlib::TempDir dir;
    std::string path = dir.File("types.mdb");
    schema::TableDefinition def = testlib::NewTable("Types")
                                      .AutoId("ID")
                                      .Column("B", ColumnType::kByte, 1)
                                      .Column("S", ColumnType::kSingle, 4)
                                      .Column("G", ColumnType::kGuid, 16)
                                      .Column("Bin", ColumnType::kBinary, 20)
                                      .Column("N", ColumnType::kNumeric, 17)
                                      .Column("M", ColumnType::kMemo)
                                      .Column("O", ColumnType::kOle)
                                      .Column("Y", ColumnType::kBoolean, 0)
                                      .def();
    // Column 5, counted from 0, is N. The value below, 1234567 with scale 3 and a minus sign, is
    // -1234.567 and has the column's own scale.
    def.columns[5].precision = 18;
    def.columns[5].scale = 3;
    Decimal n;
    n.negative = true;
    n.magnitude = {1234567, 0, 0};
    n.scale = 3;
    std::array<uint8_t, 16> guid{};
    // Sixteen different bytes, 0xA0 to 0xAF, so a GUID stored with its parts in another byte order
    // would not compare equal.
    for (size_t i = 0; i < guid.size(); ++i) guid[i] = static_cast<uint8_t>(0xA0 + i);
    // The 3000 lines come to 43890 bytes of UTF-8, and the running number makes each line
    // different, so a lost or swapped piece of the memo shows.
    std::string long_memo;
    for (int i = 0; i < 3000; ++i)
        long_memo += "Zeile " + std::to_string(i) + " \xE2\x82\xAC\n";  // > 4076 bytes, not compressible
    std::vector<uint8_t> ole(9000);
    // The pattern runs through all 256 byte values before it repeats; at i = 37, 259 wraps to 3.
    for (size_t i = 0; i < ole.size(); ++i) ole[i] = static_cast<uint8_t>(i * 7);
    // The second row is Null in all but the ID and the Boolean, which is given as false. The third
    // sets a zero Byte and an empty Binary next to Nulls.
    const std::vector<Row> rows = {
        {Value::Long(1), Value::Byte(250), Value::Single(1.5f), Value::Guid(guid),
         Value::Binary({0, 1, 2, 0, 255}), Value::Numeric(n), Value::Text(long_memo), Value::Binary(ole),
         Value::Boolean(true)},
        {Value::Long(2), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
         Value::Boolean(false)},
        {Value::Long(3), Value::Byte(0), Value::Single(-0.25f), Value(), Value::Binary({}), Value(),
         Value::Text("kurz"), Value::Binary({1, 2, 3}), Value::Boolean(true)},
    };
    {
        // The creating database goes out of scope before the file is opened again, so the values
        // compared come from the file and not from memory.
        auto created = create::CreateDatabase(DefaultFileSystem(), path);
        ASSERT_TRUE(created.ok()) << created.status().ToString();
        ASSERT_TRUE((*created)->CreateTable(def).ok());
        auto t = (*created)->Table("Types");
        ASSERT_TRUE(t.ok());
        for (const Row& r : rows) {
            auto id = (*created)->InsertRow(**t, r);
            ASSERT_TRUE(id.ok()) << id.status().ToString();
        }
    }
    auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto t = (*db)->Table("types");
    ASSERT_TRUE(t.ok());
    std::vector<Row> read;
    // push_back returns nothing, so the comma supplies the true that keeps the scan going.
    ASSERT_TRUE((*db)->ScanRows(**t, [&](RowId, const Row& r) { return read.push_back(r), true; }).ok());
    ASSERT_EQ(read.size(), rows.size());
    // Rows are matched by position, which relies on the scan returning them in the order they were
    // inserted.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        for (size_t k = 0; k < rows[i].size(); ++k) {
            EXPECT_TRUE(read[i][k] == rows[i][k]) << (*t)->columns[k].name;
        }
    }
    EXPECT_TRUE((*db)->Check().empty());
}

TEST(DatabaseFileTest, ReportsMissingFilesAndTables) {
    auto missing = DatabaseFile::Open(DefaultFileSystem(), "/nonexistent/dir/x.mdb", false);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.status().number(), ErrorNumber::kFileNotFound);
    // Placed after the missing-file check, so that part runs even without a corpus.
    SKIP_WITHOUT_CORPUS();
    auto db = DatabaseFile::Open(DefaultFileSystem(), Corpus("meza_test.mdb"), false);
    ASSERT_TRUE(db.ok());
    auto t = (*db)->Table("NoSuchTable");
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.status().number(), ErrorNumber::kTableNotFound);
}

// Damage at computed offsets: each refused with 3343, and the file is left as it was.
TEST(DatabaseFileTest, RefusesDamagedAndForeignFilesWithoutWriting) {
    testlib::TempDir dir;
    struct Case {
        const char* why;
        // A plain function pointer, so the lambdas capture nothing. Each gets its own copy of the
        // base and can't affect the next case.
        std::vector<uint8_t> (*make)(std::vector<uint8_t> base);
        bool needs_corpus;
    };
    const Case kCases[] = {
        {"empty file", [](std::vector<uint8_t>) { return std::vector<uint8_t>(); }, false},
        {"text file",
         [](std::vector<uint8_t>) {
             std::string s = "hello, world\n";
             return std::vector<uint8_t>(s.begin(), s.end());
         },
         false},
        {"truncated to a partial page",
         [](std::vector<uint8_t> b) {
             // 3 * 4096 + 100 = 12388 bytes, which is no whole number of pages.
             b.resize(3 * 4096 + 100);
             return b;
         },
         true},
        {"catalog TDEF page has the wrong type",
         [](std::vector<uint8_t> b) {
             b[2 * 4096] = 0x01;
             return b;
         },
         true},
        {"catalog column count beyond the page",
         [](std::vector<uint8_t> b) {
             // Low byte first, this makes the count 0x7FFF = 32767, far more columns than a page
             // of 4096 bytes can describe.
             b[2 * 4096 + 0x2D] = 0xFF;
             b[2 * 4096 + 0x2E] = 0x7F;
             return b;
         },
         true},
        {"catalog usage map points past the end",
         [](std::vector<uint8_t> b) {
             b[2 * 4096 + 0x38] = 0xFF;
             b[2 * 4096 + 0x39] = 0xFF;
             return b;
         },
         true},
        {"encrypted",
         [](std::vector<uint8_t> b) {
             std::span<uint8_t, 4096> p0(b.data(), 4096);
             // The header is stored masked, and applying the mask a second time restores it. The
             // byte has to be set between the two calls, or the engine would unmask it to some
             // other value.
             storage::ApplyHeaderMask(p0);
             b[0x3E] = 1;
             storage::ApplyHeaderMask(p0);
             return b;
         },
         true},
    };
    std::vector<uint8_t> base;
    if (!testlib::CorpusDir().empty()) base = ReadAll(Corpus("mdbreader_empty_V2000.mdb"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // Passes over single cases instead of skipping the test, so the empty and text files are
        // still tried. The other functions index into the base and would run outside an empty one.
        if (c.needs_corpus && base.empty()) continue;
        std::vector<uint8_t> bytes = c.make(base);
        std::string path = dir.File("damaged.mdb");
        WriteAll(path, bytes);
        // Opened for writing on purpose: the comparison at the end then shows that the refusal
        // comes before any write.
        auto db = DatabaseFile::Open(DefaultFileSystem(), path, true);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.status().number(), ErrorNumber::kUnrecognizedFormat) << db.status().ToString();
        EXPECT_FALSE(db.status().detail().empty());
        EXPECT_EQ(ReadAll(path), bytes);
    }
}

}  // namespace
}  // namespace jet
