// ovs-jet compact IN OUT as users run it: the copy holds every table, index, property and
// relationship of the original and reads the same (our export of both compared, schema included;
// mdb-reader and mdbtools read the copy as we do), passes the check, and leaves behind the pages the
// original had free; its AutoNumbers continue after the highest number. Both on a file built here and
// on every file of the Access-made corpus.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace {

using jet::ColumnType;
using jet::Value;
using testlib::NewTable;
using testlib::ShellQuote;

// Only the program path is quoted here. `args` reaches the shell as written, so callers must quote
// file names themselves, and they can add redirections such as the `>` used for the exports. The
// callers compare the result with the tool's exit code: 0 for success, 1 for the refused second
// compact.
int RunTool(const std::string& args, std::string* output) {
    return testlib::RunShell(ShellQuote(testlib::BinaryDir() + "/src/ovs-jet") + " " + args, output);
}

// Our export of IN and of OUT agree, schema and rows.
void ExpectSameContents(const std::string& in, const std::string& out, const testlib::TempDir& dir) {
    // The ASSERTs below return from this helper but do not end the test that called it. in.json
    // and out.json are fixed names in `dir`, so a second call with the same directory, as in the
    // corpus loop, overwrites the previous exports.
    std::string output;
    ASSERT_EQ(RunTool("export " + ShellQuote(in) + " > " + ShellQuote(dir.File("in.json")), &output), 0)
        << output;
    ASSERT_EQ(RunTool("export " + ShellQuote(out) + " > " + ShellQuote(dir.File("out.json")), &output), 0)
        << output;
    // Agreement is judged by the script's exit code alone; its printed differences serve as the
    // failure message. JetdumpCompare() must not be empty here, which is why the tests that call
    // this helper skip first when it is.
    EXPECT_EQ(testlib::RunShell("python3 " + ShellQuote(testlib::JetdumpCompare()) + " " +
                                    ShellQuote(dir.File("in.json")) + " " + ShellQuote(dir.File("out.json")),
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
    EXPECT_TRUE(
        db->CreateTable(NewTable("TidxFonts").AutoId("ID").Column("Name", ColumnType::kText, 100).def())
            .ok());
    // TidxFonts has to exist before TidxTexts is described, because the foreign key below stores
    // the page number of its definition, which is known only once the table has been created.
    const jet::schema::TableDefinition& fonts = *db->Table("TidxFonts").value();
    jet::schema::TableDefinition texts = NewTable("TidxTexts")
                                             .AutoId("ID")
                                             .Column("FontID", ColumnType::kLong)
                                             .Column("Code", ColumnType::kText, 12, 0x01)
                                             .Column("Remark", ColumnType::kMemo)
                                             .Properties({true, false, std::string("\"-\"")})
                                             .Index("FontsTidxTexts", {1}, 0x80, 2)
                                             .def();
    // back() is FontsTidxTexts, the index added last. The link is filled in before CreateTable, so
    // it is written along with the table. That works because the reference points one way, to a
    // table that already exists; the linked fixture below needs a separate step.
    texts.logical_indexes.back().related_table_page = fonts.tdef_page;
    texts.logical_indexes.back().related_index = 0;
    EXPECT_TRUE(db->CreateTable(texts).ok());
    const jet::schema::TableDefinition& t = *db->Table("TidxTexts").value();
    // The null first value leaves the ID to the AutoNumber, so the fonts become 1, 2 and 3. The
    // FontID values written below, 1 + i % 3, stay within that range: i = 4 gives 2.
    for (const char* name : {"Arial", "Tahoma", "Courier"})
        EXPECT_TRUE(db->InsertRow(fonts, {Value(), Value::Text(name)}).ok());
    std::vector<jet::RowId> ids;
    for (int i = 0; i < 30; ++i) {
        // A remark of 9000 characters is meant to need a memo chain of its own, outside the row.
        // The rows get IDs 1 to 30 in order, so ids[i] is the row with ID i + 1.
        ids.push_back(db->InsertRow(t, {Value(), Value::Long(1 + i % 3), Value::Text("T" + std::to_string(i)),
                                        Value::Text(std::string(9000, 'a' + i % 26))})
                          .value());
    }
    // Every second row, IDs 1, 3, ... 29, loses its remark, so 15 memo chains are given up.
    // UpdateRow takes the whole row, so the ID is passed again as i + 1; row i = 4 keeps its ID 5.
    for (int i = 0; i < 30; i += 2) {
        EXPECT_TRUE(
            db->UpdateRow(t, ids[i], {Value::Long(i + 1), Value::Long(2), Value::Text("neu"), Value()}).ok());
    }
    EXPECT_TRUE(db->NextAutoNumber(t).ok());  // handed out, never stored: the counter runs ahead
    EXPECT_TRUE(db->InsertRow(t, {Value(), Value::Long(3), Value::Text("last"), Value::Text("x")}).ok());
    const jet::schema::TableDefinition& relations = *db->Table("MSysRelationships").value();
    jet::Row relation(relations.columns.size());
    // Values are placed by column name, so the row does not depend on the column order of
    // MSysRelationships. FindColumn returns a pointer into `columns`, and its distance from the
    // start is the position in the row. Columns not set here keep their default value.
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
    // Any complaint about the fixture itself is reported before the tool has run, so that a
    // damaged input is not mistaken for a bad copy.
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    return path;
}

// The order of steps matters: sizes, exports and the check are compared while the copy is still as
// the tool left it. Only then is it opened for writing and given another row, which would make it
// differ from the source.
TEST(Compact, TheCopyHoldsEverythingTheCatalogNamesAndNothingElse) {
    if (testlib::JetdumpCompare().empty()) GTEST_SKIP() << "tools/jetdump-compare not present";
    testlib::TempDir dir;
    const std::string in = WriteFixture(dir), out = dir.File("out.ovs");
    std::string output;
    ASSERT_EQ(RunTool("compact " + ShellQuote(in) + " " + ShellQuote(out), &output), 0) << output;
    // The same command again must be refused with exit code 1, since OUT now exists. The
    // comparisons below read that same file, so they also show that the refused run left the first
    // copy intact.
    EXPECT_EQ(RunTool("compact " + ShellQuote(in) + " " + ShellQuote(out), &output), 1)
        << "OUT exists: " << output;
    // The source still carries the pages of the 15 dropped remarks, so a copy that took over free
    // pages as well would not come out smaller.
    EXPECT_LT(std::filesystem::file_size(out), std::filesystem::file_size(in));
    ExpectSameContents(in, out, dir);
    ASSERT_EQ(RunTool("check " + ShellQuote(out), &output), 0) << output;

    // The source is opened with false because it is just read, the copy with true because a row is
    // inserted into it further down.
    auto source = jet::DatabaseFile::Open(jet::DefaultFileSystem(), in, false).value();
    auto copy = jet::DatabaseFile::Open(jet::DefaultFileSystem(), out, true).value();
    // Properties are compared as stored for the object: those of the table with its column
    // settings, then those kept under MSysDb for the database.
    EXPECT_EQ(copy->ObjectProperties("TidxTexts").value(), source->ObjectProperties("TidxTexts").value());
    EXPECT_EQ(copy->ObjectProperties("MSysDb").value(), source->ObjectProperties("MSysDb").value());
    const jet::schema::TableDefinition& texts = *copy->Table("TidxTexts").value();
    ASSERT_EQ(texts.logical_indexes.size(), 2u);
    // Position 0 is the index that came with AutoId, position 1 the foreign key added after it.
    const jet::schema::LogicalIndexDef& link = texts.logical_indexes[1];
    EXPECT_TRUE(link.foreign_key());
    // The page is compared with where TidxFonts lies in the copy, not with the number in the
    // source. Tables may move when copied, so a page number taken over unchanged could point to
    // something else.
    EXPECT_EQ(link.related_table_page, copy->Table("TidxFonts").value()->tdef_page);
    // Returning true keeps the scan going to the end. The count must be exactly one: the row may
    // neither be lost nor written a second time when the link is rebuilt.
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
    // A counter rebuilt from the number of rows would offer 31 + 1 = 32, which the last row
    // already has. 33 shows that the highest number was used.
    EXPECT_EQ(copy->ReadRow(texts, *id).value()[0], Value::Long(33));

    // An empty string means the reader is available. Otherwise the comparison is left out and the
    // test still passes on our own checks; the same holds for mdbtools below.
    if (std::string missing = testlib::MissingMdbReader(); missing.empty()) {
        testlib::ReaderOutcome o = testlib::CompareWithMdbReader(out, dir.path());
        EXPECT_TRUE(o.agreed) << o.report;
    }
    if (std::string missing = testlib::MissingMdbtools(); missing.empty()) {
        testlib::ReaderOutcome o = testlib::CompareWithMdbtools(out, dir.path(), "");
        EXPECT_TRUE(o.agreed) << o.report;
    }
}

// Plants that name their parent plant and their main device, devices that name their plant: links
// to a table copied later, to one copied earlier and to the table itself, each with its
// relationship row. Plants come first in the catalog, so a copy that linked as it went would lose
// two of the three.
std::string WriteLinkedFixture(const testlib::TempDir& dir) {
    const std::string path = dir.File("linked.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    // The foreign-key indexes are created without a target at first. Anlagen refers to Geraete and
    // Geraete to Anlagen, so whichever table comes first cannot yet know the page of the other.
    // The {1} and {2} are zero-based column positions, here ParentID and HauptgeraetID.
    const jet::Status plants = db->CreateTable(NewTable("Anlagen")
                                                   .AutoId("ID")
                                                   .Column("ParentID", ColumnType::kLong)
                                                   .Column("HauptgeraetID", ColumnType::kLong)
                                                   .Index("AnlagenAnlagen", {1}, 0x80, 2)
                                                   .Index("GeraeteAnlagen", {2}, 0x80, 2)
                                                   .def());
    EXPECT_TRUE(plants.ok()) << plants.ToString();
    const jet::Status devices = db->CreateTable(NewTable("Geraete")
                                                    .AutoId("ID")
                                                    .Column("AnlageID", ColumnType::kLong)
                                                    .Column("Name", ColumnType::kText, 100)
                                                    .Index("AnlagenGeraete", {1}, 0x80, 2)
                                                    .def());
    EXPECT_TRUE(devices.ok()) << devices.ToString();
    const jet::schema::TableDefinition& a = *db->Table("Anlagen").value();
    const jet::schema::TableDefinition& g = *db->Table("Geraete").value();
    // The loop variable is a copy, so the definition held by the database stays untouched;
    // SetIndexLinks receives the changed copy and does the writing. A name that is not found
    // yields an empty definition instead of an index of the table.
    auto link = [](const jet::schema::TableDefinition& t, const char* name, uint32_t page) {
        for (jet::schema::LogicalIndexDef l : t.logical_indexes) {
            if (l.name != name) continue;
            l.related_table_page = page;
            l.related_index = 0;  // the primary key of either table
            l.related_table_type = 1;
            return l;
        }
        return jet::schema::LogicalIndexDef{};
    };
    // Both tables exist by now, so their pages are known: the first link leads back to Anlagen
    // itself, the second forward to Geraete.
    EXPECT_TRUE(db->SetIndexLinks("Anlagen", {link(a, "AnlagenAnlagen", a.tdef_page),
                                              link(a, "GeraeteAnlagen", g.tdef_page)})
                    .ok());
    EXPECT_TRUE(db->SetIndexLinks("Geraete", {link(g, "AnlagenGeraete", a.tdef_page)}).ok());
    for (int i = 0; i < 4; ++i) {
        // The first plant has no parent; the other three name plant 1. The main device i + 1 is
        // inserted just after the plant that names it: with i = 2, plant 3 refers to device 3,
        // which the next statement creates.
        EXPECT_TRUE(db->InsertRow(a, {Value(), i == 0 ? Value() : Value::Long(1), Value::Long(i + 1)}).ok());
        EXPECT_TRUE(
            db->InsertRow(g, {Value(), Value::Long(i + 1), Value::Text("G" + std::to_string(i))}).ok());
    }
    const jet::schema::TableDefinition& relations = *db->Table("MSysRelationships").value();
    struct Relation {
        const char* name;
        const char* object;
        const char* column;
        const char* referenced;
    };
    // The relationship names repeat the index names above, and the object and column pairs match
    // the columns those indexes cover.
    for (const Relation& r : {Relation{"AnlagenAnlagen", "Anlagen", "ParentID", "Anlagen"},
                              Relation{"GeraeteAnlagen", "Anlagen", "HauptgeraetID", "Geraete"},
                              Relation{"AnlagenGeraete", "Geraete", "AnlageID", "Anlagen"}}) {
        jet::Row row(relations.columns.size());
        auto set = [&](const char* column, Value v) {
            row[static_cast<size_t>(relations.FindColumn(column) - relations.columns.data())] = std::move(v);
        };
        set("szRelationship", Value::Text(r.name));
        set("grbit", Value::Long(0));
        set("ccolumn", Value::Long(1));
        set("icolumn", Value::Long(0));
        set("szObject", Value::Text(r.object));
        set("szColumn", Value::Text(r.column));
        set("szReferencedObject", Value::Text(r.referenced));
        set("szReferencedColumn", Value::Text("ID"));
        EXPECT_TRUE(db->InsertRow(relations, row).ok());
    }
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    return path;
}

// Each foreign-key index of `in` and the index of the same name in `out`: the same kind, linked to
// the table of the same name and to its index of the same name.
void ExpectSameLinks(const std::string& in, const std::string& out) {
    auto a = jet::DatabaseFile::Open(jet::DefaultFileSystem(), in, false).value();
    auto b = jet::DatabaseFile::Open(jet::DefaultFileSystem(), out, false).value();
    // Page numbers mean something only within one file, so a link is turned back into its table
    // before the two files are compared. A page that belongs to no table in the catalog gives
    // nullptr, which the ASSERTs below report.
    auto table_at = [](jet::DatabaseFile& db, uint32_t page) -> const jet::schema::TableDefinition* {
        for (const jet::CatalogEntry& e : db.Catalog()) {
            if (e.tdef_page == page && e.type == 1) return db.Table(e.name).value();
        }
        return nullptr;
    };
    // An index is looked up by its stored number, not by its position in the list, because
    // related_index holds such a number. "?" stands for no match, so a number known in just one of
    // the files shows up as a difference.
    auto index_named = [](const jet::schema::TableDefinition& t, int32_t number) {
        for (const auto& l : t.logical_indexes) {
            if (static_cast<int32_t>(l.number) == number) return l.name;
        }
        return std::string("?");
    };
    size_t links = 0;
    for (const jet::CatalogEntry& e : a->Catalog()) {
        if (e.type != 1 || e.system) continue;
        const jet::schema::TableDefinition& from = *a->Table(e.name).value();
        const jet::schema::TableDefinition& to = *b->Table(e.name).value();
        for (const auto& l : from.logical_indexes) {
            if (!l.foreign_key()) continue;
            ++links;
            SCOPED_TRACE(e.name + " " + l.name);
            const jet::schema::LogicalIndexDef* copy = nullptr;
            // `copy` stays null when no index in the copy bears the name. The ASSERT after it is
            // needed before the pointer is used.
            for (const auto& c : to.logical_indexes) copy = c.name == l.name ? &c : copy;
            ASSERT_NE(copy, nullptr);
            ASSERT_TRUE(copy->foreign_key());
            const auto* related_from = table_at(*a, l.related_table_page);
            const auto* related_to = table_at(*b, copy->related_table_page);
            ASSERT_NE(related_from, nullptr);
            ASSERT_NE(related_to, nullptr);
            // Names are what both files share: related pages and index numbers may differ as long
            // as they lead to the same table and index.
            EXPECT_EQ(related_to->name, related_from->name);
            EXPECT_EQ(index_named(*related_to, copy->related_index),
                      index_named(*related_from, l.related_index));
            EXPECT_EQ(copy->cascade_updates, l.cascade_updates);
            EXPECT_EQ(copy->cascade_deletes, l.cascade_deletes);
        }
    }
    // A file without foreign keys passes with a count of 0, so the printed number tells how much
    // was really compared.
    std::printf("%s: %zu foreign-key indexes, each linked alike in the copy\n",
                std::filesystem::path(in).filename().string().c_str(), links);
}

TEST(Compact, LinksInBothDirectionsAndToItselfSurvive) {
    testlib::TempDir dir;
    const std::string in = WriteLinkedFixture(dir), out = dir.File("out.ovs");
    std::string output;
    ASSERT_EQ(RunTool("compact " + ShellQuote(in) + " " + ShellQuote(out), &output), 0) << output;
    // Exit code 0 is not enough here: the tool's output must not contain the word "without"
    // either.
    EXPECT_EQ(output.find("without"), std::string::npos) << output;
    // This test compares contents with the tool's own diff instead of the exports, so it also runs
    // where the compare script is absent.
    ExpectSameLinks(in, out);
    EXPECT_EQ(RunTool("diff " + ShellQuote(in) + " " + ShellQuote(out), &output), 0) << output;
    ASSERT_EQ(RunTool("check --quiet " + ShellQuote(out), &output), 0) << output;
    if (std::string missing = testlib::MissingMdbtools(); missing.empty()) {
        // mdbtools lists the indexes it finds by number and the relationships: alike in both.
        std::string before, after;
        // Lines starting with -- are comments in the generated SQL, not schema, and are dropped
        // before the texts are compared.
        testlib::RunShell("mdb-schema " + ShellQuote(in) + " postgres | grep -v '^--'", &before);
        testlib::RunShell("mdb-schema " + ShellQuote(out) + " postgres | grep -v '^--'", &after);
        EXPECT_EQ(after, before);
        // Equal texts alone would also be satisfied by two empty outputs, so one expected
        // reference is looked for by name.
        EXPECT_NE(after.find("FOREIGN KEY (\"hauptgeraetid\") REFERENCES \"Geraete\""), std::string::npos)
            << after;
    }
}

TEST(Compact, EveryCorpusFileIsCopiedWhole) {
    const std::string corpus = testlib::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    if (testlib::JetdumpCompare().empty()) GTEST_SKIP() << "tools/jetdump-compare not present";
    testlib::TempDir dir;
    size_t files = 0, queries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".mdb") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        // The copies share one directory and keep the names of their sources. Each thus gets an
        // OUT that does not exist yet, as compact requires.
        const std::string out = dir.File(entry.path().filename().string());
        std::string output;
        ASSERT_EQ(RunTool("compact " + ShellQuote(entry.path().string()) + " " + ShellQuote(out), &output), 0)
            << output;
        ExpectSameContents(entry.path().string(), out, dir);
        ExpectSameLinks(entry.path().string(), out);
        if (std::string missing = testlib::MissingMdbtools(); missing.empty()) {
            // Queries come along: mdbtools lists the same ones and reads the same SQL from each.
            std::string names_in, names_out;
            testlib::RunShell("mdb-queries -1 " + ShellQuote(entry.path().string()), &names_in);
            testlib::RunShell("mdb-queries -1 " + ShellQuote(out), &names_out);
            EXPECT_EQ(names_out, names_in);
            // -1 prints one name per line, so names containing spaces stay whole. Walking the
            // source's list suffices, since the copy's list was compared with it just above.
            std::istringstream names(names_in);
            for (std::string name; std::getline(names, name);) {
                if (name.empty()) continue;
                std::string sql_in, sql_out;
                testlib::RunShell("mdb-queries " + ShellQuote(entry.path().string()) + " " + ShellQuote(name),
                                  &sql_in);
                testlib::RunShell("mdb-queries " + ShellQuote(out) + " " + ShellQuote(name), &sql_out);
                EXPECT_EQ(sql_out, sql_in) << name;
                ++queries;
            }
        }
        EXPECT_EQ(RunTool("check --quiet " + ShellQuote(out), &output), 0) << output;
        if (std::string missing = testlib::MissingMdbReader(); missing.empty()) {
            testlib::ReaderOutcome o = testlib::CompareWithMdbReader(out, dir.path());
            EXPECT_TRUE(o.agreed) << o.report;
        }
    }
    // The exact number catches an incomplete corpus directory, which would otherwise pass with
    // fewer files. It has to be adjusted when .mdb files are added or removed.
    EXPECT_EQ(files, 20u);
    std::printf("%zu queries read alike by mdbtools in the copies\n", queries);
}

}  // namespace
