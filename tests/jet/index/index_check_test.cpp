// The index check must find a damaged index: entries changed, a leaf dropped from the chain, rows
// missing from the index. Built on a copy of an Access-made file with a two-level index.
#include "jet/index/index_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "jet/engine/database_file.h"
#include "jet/index/index_page.h"
#include "jet/index/page_file_store.h"
#include "jet/storage/page_file.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace jet::index {
namespace {

// Every line gets its own newline, so an empty list, and only that, gives "", which is what the
// check of the undamaged file compares with.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Bytes of page `number` of the file at `path`, changed by `damage`.
void DamagePage(const std::string& path, uint32_t number, const std::function<void(PageBytes&)>& damage) {
    // Opening for both reading and writing keeps the rest of the file; output mode alone would
    // truncate it.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    PageBytes bytes;
    // The page number is widened before the multiplication: in 32 bits, page 1048576 times 4096
    // would wrap to offset 0.
    f.seekg(static_cast<std::streamoff>(number) * 4096);
    f.read(reinterpret_cast<char*>(bytes.data()), 4096);
    damage(bytes);
    // The read left the file's single position at the end of the page, so without this seek the
    // changed bytes would land on the page after it.
    f.seekp(static_cast<std::streamoff>(number) * 4096);
    f.write(reinterpret_cast<const char*>(bytes.data()), 4096);
}

TEST(IndexCheckTest, DamagedIndexesAreFound) {
    const std::string corpus = testlib::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    const std::string source = corpus + "/jackcess_compIndexTestV2000.mdb";

    struct Case {
        const char* what;
        std::function<void(PageBytes&)> damage;  // applied to the first leaf of Table1's index
        const char* expected;                    // part of a problem line
    };
    // The XOR in the first case flips one bit, so the byte differs afterwards whatever it held.
    const Case cases[] = {
        {"a key byte changed", [](PageBytes& b) { b[format::kEntriesOffset + 1] ^= 0x40; },
         "its row calls for"},
        {"the leaf chain cut after the first leaf",
         [](PageBytes& b) {
             std::fill(b.begin() + format::kNextPageOffset, b.begin() + format::kNextPageOffset + 4, 0);
         },
         "is missing from the index"},
        {"an entry end mark removed (two entries merge)",
         [](PageBytes& b) {
             for (size_t i = format::kEntryMaskOffset; i < format::kEntriesOffset; ++i) {
                 if (b[i] != 0) {
                     // For example 0x28 & 0x27 = 0x20. Stopping after the first nonzero byte
                     // removes just one end mark, so the first entry runs on into the second.
                     b[i] &= static_cast<uint8_t>(b[i] - 1);
                     break;
                 }  // clears the lowest set bit
             }
         },
         "index '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so no damage carries over to the next one.
        testlib::TempDir dir;
        const std::string path = dir.File("broken.mdb");
        std::filesystem::copy_file(source, path);
        uint32_t leaf = 0;
        {
            // The database and page file opened in this block are closed at its end, before the
            // page is changed on disk.
            auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
            ASSERT_TRUE(db.ok()) << db.status().ToString();
            EXPECT_EQ(Joined((*db)->Check()), "");  // sound before the damage
            auto table = (*db)->Table("Table1");
            ASSERT_TRUE(table.ok());
            ASSERT_FALSE((*table)->real_indexes.empty());
            auto pages = storage::PageFile::Open(DefaultFileSystem(), path, OpenMode::kReadOnly);
            ASSERT_TRUE(pages.ok());
            PageFileIndexStore store(**pages);
            PageBytes root_bytes;
            ASSERT_TRUE(store.ReadPage((*table)->real_indexes[0].root_page, root_bytes).ok());
            auto root = DecodeIndexPage((*table)->real_indexes[0].root_page, root_bytes);
            ASSERT_TRUE(root.ok());
            ASSERT_FALSE(root->leaf) << "expected a two-level index";
            // A single step down reaches the first leaf only because the index has two levels.
            leaf = NodeEntryChild(root->entries.front());
        }
        DamagePage(path, leaf, c.damage);
        auto db = DatabaseFile::Open(DefaultFileSystem(), path, false);
        // Opening must still succeed; the damage is for Check to report.
        ASSERT_TRUE(db.ok());
        std::string problems = Joined((*db)->Check());
        EXPECT_NE(problems.find(c.expected), std::string::npos) << problems;
        // The third case's expected text is part of this one, so that case asks only for some
        // problem reported against an index of Table1.
        EXPECT_NE(problems.find("table 'Table1' index '"), std::string::npos) << problems;
    }
}

}  // namespace
}  // namespace jet::index
