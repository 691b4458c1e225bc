// Indexed text in Cyrillic, Greek, Chinese, Korean and Japanese: rows inserted and changed through
// text indexes (ascending, descending, unique; General and Chinese PRC sort order) in a file of ours
// and in an Access-made file whose text index Access built. Our check recomputes every entry's key and walks
// every tree; mdb-reader (both files) and mdbtools (our file) must read the rows exactly as we export them.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace {

using jet::ColumnType;
using jet::Value;

// Texts of each script, with accents, apostrophes, hyphens, kana marks and a ß before a hyphen.
const char* const kTexts[] = {
    "Привет",
    "Москва-река",
    "Ёлка",
    "ёж",
    "Объём",
    "ЩУКА",  // Cyrillic
    "Αθήνα",
    "ελληνικά",
    "Ψυχή",
    "Σίσυφος",
    "ό,τι",  // Greek
    "中文",
    "北京",
    "汉字",
    "繁體字",
    "上海市",  // Chinese
    "한국어",
    "서울",
    "안녕하세요",
    "ㄱㄴㄷ",
    "대한-민국",  // Korean
    "がっこう",
    "カタカナ-テスト",
    "ｶﾀｶﾅ",
    "漢字仮名交じり文",  // Japanese
    "NuNuCa Nuß-Nougat-Creme",
    "d'Artagnan",  // Latin context rules
};

// `rounds` rows of every text, numbered so that the index trees need several pages.
void InsertTexts(jet::DatabaseFile& db, const jet::schema::TableDefinition& t, size_t text_column, int rounds,
                 std::vector<jet::RowId>* ids) {
    for (int round = 0; round < rounds; ++round) {
        for (const char* text : kTexts) {
            jet::Row row(t.columns.size());
            row[text_column] = Value::Text(std::string(text) + " " + std::to_string(round));
            auto id = db.InsertRow(t, row);
            ASSERT_TRUE(id.ok()) << text << ": " << id.status().ToString();
            if (ids != nullptr) ids->push_back(*id);
        }
    }
}

std::string WriteOwnFile(const testlib::TempDir& dir) {
    const std::string path = dir.File("scripts.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    jet::schema::TableDefinition def = testlib::NewTable("Texte")
                                           .AutoId("ID")
                                           .Column("Name", ColumnType::kText, 510)
                                           .Column("Kurz", ColumnType::kText, 100)
                                           .Index("Name", {1})
                                           .Index("NameAbsteigend", {1})
                                           .Index("Kurz", {2}, 0x81)
                                           .def();
    def.real_indexes[2].columns[0].ascending = false;
    EXPECT_TRUE(db->CreateTable(def).ok());
    const jet::schema::TableDefinition& t = *db->Table("Texte").value();
    std::vector<jet::RowId> ids;
    InsertTexts(*db, t, 1, 30, &ids);
    // Unique short names, and renames that move entries between scripts.
    for (size_t i = 0; i < ids.size(); i += 7) {
        jet::Row row = db->ReadRow(t, ids[i]).value();
        row[2] = Value::Text(std::string(kTexts[(i / 7) % std::size(kTexts)]) + "#" + std::to_string(i));
        row[1] = Value::Text(std::string(kTexts[(i + 3) % std::size(kTexts)]) + " umbenannt");
        EXPECT_TRUE(db->UpdateRow(t, ids[i], row).ok());
    }
    // A unique key taken by a name that differs only in case is refused (Cyrillic folds case too).
    jet::Row twin(t.columns.size());
    twin[2] = Value::Text("ПРИВЕТ#0");
    EXPECT_EQ(db->InsertRow(t, twin).status().number(), jet::ErrorNumber::kDuplicateKey);
    // A text index in sort order 2052 (Chinese PRC), with characters its stored entries show (no
    // entry holds a "K" or a "1", say: those are refused like the "中" below).
    jet::schema::TableDefinition prc = testlib::NewTable("Namen")
                                           .AutoId("ID")
                                           .Column("Name", ColumnType::kText, 200)
                                           .Index("Name", {1})
                                           .def();
    prc.columns[1].sort_order = 2052;
    EXPECT_TRUE(db->CreateTable(prc).ok());
    const jet::schema::TableDefinition& n = *db->Table("Namen").value();
    for (int round = 0; round < 40; ++round) {
        for (const char* name :
             {"MSysObjects", "MSysACEs", "Paravent_", "模拟存储过程参数", "删除不存在分类产品"}) {
            auto added =
                db->InsertRow(n, {Value(), Value::Text(name + std::string(round % 3 + 1, "037"[round % 3]))});
            EXPECT_TRUE(added.ok()) << name << ": " << added.status().ToString();
        }
    }
    EXPECT_EQ(db->InsertRow(n, {Value(), Value::Text("中文")}).status().number(),
              jet::ErrorNumber::kNotSupported);
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    return path;
}

// The corpus's Unicode file: Access built its text index; we add rows of every script to it.
std::string WriteIntoAccessFile(const testlib::TempDir& dir) {
    const std::string source = testlib::CorpusDir() + "/jackcess_testUnicodeCompV2003.mdb";
    const std::string path = dir.File("unicode.mdb");
    std::filesystem::copy_file(source, path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true).value();
    const jet::schema::TableDefinition& t = *db->Table("Table").value();
    InsertTexts(*db, t, 1, 20, nullptr);
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    return path;
}

TEST(IndexedScriptsInterop, MdbReaderReadsTheRows) {
    std::string missing = testlib::MissingMdbReader();
    if (!missing.empty()) GTEST_SKIP() << missing;
    testlib::TempDir dir;
    testlib::ReaderOutcome own = testlib::CompareWithMdbReader(WriteOwnFile(dir), dir.path());
    EXPECT_TRUE(own.agreed) << own.report;
    if (testlib::CorpusDir().empty())
        GTEST_SKIP() << "jet-corpus not present: the Access-made file is not tried";
    testlib::ReaderOutcome access = testlib::CompareWithMdbReader(WriteIntoAccessFile(dir), dir.path());
    EXPECT_TRUE(access.agreed) << access.report;
}

TEST(IndexedScriptsInterop, MdbtoolsReadsTheRows) {
    std::string missing = testlib::MissingMdbtools();
    if (!missing.empty()) GTEST_SKIP() << missing;
    testlib::TempDir dir;
    // Only our own file: mdb-json cannot print the Access-made file's row of control characters
    // (its output is not valid JSON, before any write of ours); mdb-reader reads that file above.
    testlib::ReaderOutcome own = testlib::CompareWithMdbtools(WriteOwnFile(dir), dir.path(), "");
    EXPECT_TRUE(own.agreed) << own.report;
}

}  // namespace
