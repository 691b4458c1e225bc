// ovs-jet compact IN OUT as users run it: the copy holds every table, index, property and
// relationship of the original and reads the same (our export of both compared, schema included;
// mdb-reader and mdbtools read the copy as we do), passes the check, and leaves behind the pages the
// original had free; its AutoNumbers continue after the highest number. Both on a file built here and
// on every file of the Access-made corpus.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/interop_support.h"
#include "testlib/temp_dir.h"
#include "testlib/test_paths.h"
#include "testlib/write_test_tables.h"

namespace {

using interop::detail::Quote;
using jet::ColumnType;
using jet::Value;
using jet::write_test::NewTable;

// Drives the command-line tool as a separate process and judges it by its exit code and by
// exported contents. WriteFixture builds an input through the engine and hands back its path once
// the database is closed; ExpectSameContents exports source and copy to JSON and leaves the
// comparison to a Python script. The fixture test then opens both files directly for the details
// it checks by hand, and inserts into the copy only after the comparison, because that changes it.
// The corpus test repeats compact, compare and check for each .mdb file.
int RunTool(const std::string& args, std::string* output) {
    return interop::Run(Quote(testlib::BinaryDir() + "/src/ovs-jet") + " " + args, output);
}

// Our export of IN and of OUT agree, schema and rows.
void ExpectSameContents(const std::string& in, const std::string& out, const testlib::TempDir& dir) {
    std::string output;
    // The shell sends the export itself to a file, so the JSON is not in output when that is shown
    // with a failure. A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(RunTool("export " + Quote(in) + " > " + Quote(dir.File("in.json")), &output), 0) << output;
    ASSERT_EQ(RunTool("export " + Quote(out) + " > " + Quote(dir.File("out.json")), &output), 0) << output;
    // Exit code 0 stands for equal exports. Both JSON files are overwritten on each call, so the
    // corpus loop can use one directory for all its files.
    EXPECT_EQ(interop::Run("python3 " + Quote(testlib::JetdumpCompare()) + " " + Quote(dir.File("in.json")) +
                               " " + Quote(dir.File("out.json")),
                           &output),
              0)
        << output;
}

// Fonts and the texts that name them (a foreign key and its relationship row), a fixed-length code,
// column properties, memo chains replaced so that the file holds free pages, and an AutoNumber
// counter ahead of the highest ID.
std::string WriteFixture(const testlib::TempDir& dir) {
    const std::string path = dir.File("in.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    // EXPECT is used in this function because ASSERT needs one that returns void, and this one
    // returns the path.
    EXPECT_TRUE(
        db->CreateTable(NewTable("TidxFonts").AutoId("ID").Column("Name", ColumnType::kText, 100).def())
            .ok());
    // This reference is read again after TidxTexts has been created, so the definition must stay
    // at its address while the database is open.
    const jet::schema::TableDefinition& fonts = *db->Table("TidxFonts").value();
    jet::schema::TableDefinition texts = NewTable("TidxTexts")
                                             .AutoId("ID")
                                             .Column("FontID", ColumnType::kLong)
                                             .Column("Code", ColumnType::kText, 12, 0x01)
                                             .Column("Remark", ColumnType::kMemo)
                                             .Properties({true, false, std::string("\"-\"")})
                                             .Index("FontsTidxTexts", {1}, 0x80, 2)
                                             .def();
    // The link needs the page of TidxFonts, which is known only once that table exists; hence the
    // order of the two CreateTable calls. back() is the index added last, by Index above; the one
    // from AutoId precedes it, and the test finds this link at position 1.
    texts.logical_indexes.back().related_table_page = fonts.tdef_page;
    texts.logical_indexes.back().related_index = 0;
    EXPECT_TRUE(db->CreateTable(texts).ok());
    const jet::schema::TableDefinition& t = *db->Table("TidxTexts").value();
    for (const char* name : {"Arial", "Tahoma", "Courier"})
        EXPECT_TRUE(db->InsertRow(fonts, {Value(), Value::Text(name)}).ok());
    std::vector<jet::RowId> ids;
    // FontID runs 1, 2, 3, 1 and so on, so each row refers to one of the three fonts inserted
    // above.
    for (int i = 0; i < 30; ++i) {
        ids.push_back(db->InsertRow(t, {Value(), Value::Long(1 + i % 3), Value::Text("T" + std::to_string(i)),
                                        Value::Text(std::string(9000, 'a' + i % 26))})
                          .value());
    }
    // The 15 rows at even positions lose their 9000-letter memo to Null, which gives up the pages
    // that held it. The ID is written back unchanged: ids[4] keeps 5.
    for (int i = 0; i < 30; i += 2) {
        EXPECT_TRUE(
            db->UpdateRow(t, ids[i], {Value::Long(i + 1), Value::Long(2), Value::Text("neu"), Value()}).ok());
    }
    EXPECT_TRUE(db->NextAutoNumber(t).ok());  // handed out, never stored: the counter runs ahead
    EXPECT_TRUE(db->InsertRow(t, {Value(), Value::Long(3), Value::Text("last"), Value::Text("x")}).ok());
    const jet::schema::TableDefinition& relations = *db->Table("MSysRelationships").value();
    jet::Row relation(relations.columns.size());
    // The position in the row comes from the distance between the found column and the first one,
    // so each name passed here must exist in the table. Columns that are not set stay Null.
    auto set = [&](const char* column, Value v) {
        relation[static_cast<size_t>(relations.FindColumn(column) - relations.columns.data())] = std::move(v);
    };
    set("szRelationship", Value::Text("FontsTidxTexts"));
    set("grbit", Value::Long(0));
    set("ccolumn", Value::Long(1));
    set("icolumn", Value::Long(0));
    set("szObject", Value::Text("TidxTexts"));
    set("szColumn", Value::Text("FontID"));
    set("szReferencedObject", Value::Text("TidxFonts"));
    set("szReferencedColumn", Value::Text("ID"));
    EXPECT_TRUE(db->InsertRow(relations, relation).ok());
    // The input has to be consistent before compact sees it, or a later failure could not be put
    // down to compact.
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    return path;
}

TEST(Compact, TheCopyHoldsEverythingTheCatalogNamesAndNothingElse) {
    if (testlib::JetdumpCompare().empty()) GTEST_SKIP() << "tools/jetdump-compare not present";
    testlib::TempDir dir;
    const std::string in = WriteFixture(dir), out = dir.File("out.ovs");
    std::string output;
    ASSERT_EQ(RunTool("compact " + Quote(in) + " " + Quote(out), &output), 0) << output;
    // The refused second run must also leave the first copy usable, since everything below reads
    // it.
    EXPECT_EQ(RunTool("compact " + Quote(in) + " " + Quote(out), &output), 1) << "OUT exists: " << output;
    EXPECT_LT(std::filesystem::file_size(out), std::filesystem::file_size(in));
    ExpectSameContents(in, out, dir);
    ASSERT_EQ(RunTool("check " + Quote(out), &output), 0) << output;

    // The source is opened for reading only; the copy is opened for writing because a row is
    // inserted below.
    auto source = jet::DatabaseFile::Open(jet::DefaultFileSystem(), in, false).value();
    auto copy = jet::DatabaseFile::Open(jet::DefaultFileSystem(), out, true).value();
    EXPECT_EQ(copy->ObjectProperties("TidxTexts").value(), source->ObjectProperties("TidxTexts").value());
    EXPECT_EQ(copy->ObjectProperties("MSysDb").value(), source->ObjectProperties("MSysDb").value());
    const jet::schema::TableDefinition& texts = *copy->Table("TidxTexts").value();
    ASSERT_EQ(texts.logical_indexes.size(), 2u);
    const jet::schema::LogicalIndexDef& link = texts.logical_indexes[1];
    EXPECT_TRUE(link.foreign_key());
    // A table may lie on another page in the copy, so the link is compared with the place of
    // TidxFonts in the copy. A page number carried over from the source could point to something
    // else.
    EXPECT_EQ(link.related_table_page, copy->Table("TidxFonts").value()->tdef_page);
    size_t relations = 0;
    ASSERT_TRUE(copy->ScanRows(*copy->Table("MSysRelationships").value(),
                               [&](jet::RowId, const jet::Row&) {
                                   ++relations;
                                   return true;
                               })
                    .ok());
    EXPECT_EQ(relations, 1u);
    // 31 rows, the last with ID 32 (31 was handed out and never stored): numbering goes on after 32.
    auto id = copy->InsertRow(texts, {Value(), Value::Long(1), Value::Text("after"), Value()});
    ASSERT_TRUE(id.ok()) << id.status().ToString();
    EXPECT_EQ(copy->ReadRow(texts, *id).value()[0], Value::Long(33));

    // An empty string means that the reader can be used; otherwise its comparison is left out
    // without failing the test. The copy now also holds the inserted row, so the readers see a
    // compacted file that has been written to again.
    if (std::string missing = interop::MissingMdbReader(); missing.empty()) {
        interop::Outcome o = interop::CompareWithMdbReader(out, dir.path());
        EXPECT_TRUE(o.agreed) << o.report;
    }
    if (std::string missing = interop::MissingMdbtools(); missing.empty()) {
        interop::Outcome o = interop::CompareWithMdbtools(out, dir.path(), "");
        EXPECT_TRUE(o.agreed) << o.report;
    }
}

TEST(Compact, EveryCorpusFileIsCopiedWhole) {
    const std::string corpus = testlib::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    if (testlib::JetdumpCompare().empty()) GTEST_SKIP() << "tools/jetdump-compare not present";
    testlib::TempDir dir;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".mdb") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        // The copy keeps the name of its source, so no two files share an OUT, which compact would
        // refuse with exit code 1.
        const std::string out = dir.File(entry.path().filename().string());
        std::string output;
        // ASSERT ends the whole test at the first file that cannot be compacted; the checks after
        // it let the loop go on to the next file.
        ASSERT_EQ(RunTool("compact " + Quote(entry.path().string()) + " " + Quote(out), &output), 0)
            << output;
        ExpectSameContents(entry.path().string(), out, dir);
        EXPECT_EQ(RunTool("check --quiet " + Quote(out), &output), 0) << output;
        if (std::string missing = interop::MissingMdbReader(); missing.empty()) {
            interop::Outcome o = interop::CompareWithMdbReader(out, dir.path());
            EXPECT_TRUE(o.agreed) << o.report;
        }
    }
    // The fixed count makes an incomplete corpus fail instead of passing on fewer files. It has to
    // change when .mdb files are added or removed.
    EXPECT_EQ(files, 20u);
}

}  // namespace
