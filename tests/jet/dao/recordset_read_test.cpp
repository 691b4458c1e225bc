// The read side of the dao facade on Access-made files from the corpus: walking, searching, queries,
// and the errors the merge relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jet/dao/db_engine.h"
#include "jet/query/text_collation.h"
#include "testlib/engine/dao_test_util.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace jet::dao {
namespace {

using testlib::ErrorOf;

// Tests call Copy, then REQUIRE_CORPUS, and only then open the database, since Copy returns an
// empty path when there is no corpus.
class CorpusRecordsetTest : public ::testing::Test {
 protected:
    // A private copy of a corpus file (opening is for writing, and the corpus is never touched).
    std::string Copy(const std::string& name) {
        const std::string corpus = testlib::CorpusDir();
        if (corpus.empty()) return {};
        const std::string path = dir_.File(name);
        std::filesystem::copy_file(corpus + "/" + name, path);
        // copy_file takes over the permissions of its source, so a read-only corpus file would
        // give a copy that cannot be opened for writing. Adding the owner's write bit leaves the
        // other permissions as they were.
        std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        return path;
    }
    testlib::TempDir dir_;
    DBEngine engine_;
};

// A macro because GTEST_SKIP returns from the function it stands in. In a helper function it would
// leave only the helper, and the test would go on with an empty path.
#define REQUIRE_CORPUS(path) \
    if ((path).empty()) GTEST_SKIP() << "jet-corpus not present"

TEST_F(CorpusRecordsetTest, WalksEveryRowInTableOrderAndLeavesTheFileAlone) {
    const std::string path = Copy("meza_test.mdb");
    REQUIRE_CORPUS(path);
    // Taken before the database is opened and compared after it is closed, so a single byte
    // changed by opening, reading or closing fails the test.
    const std::string before = testlib::ReadText(path);
    {
        Database db = engine_.OpenDatabase(path);
        EXPECT_EQ(db.TableNames(), std::vector<std::string>{"merchant_taylors"});
        Recordset rs = db.OpenRecordset("merchant_taylors");
        EXPECT_EQ(rs.RecordCount(), 20);
        Fields fields = rs.GetFields();
        ASSERT_EQ(fields.Count(), 12);
        EXPECT_EQ(fields[0].Name(), "Id No");
        EXPECT_EQ(fields[11].Name(), "Source Ref");
        EXPECT_EQ(fields[1].Type(), dbText);
        EXPECT_EQ(fields[10].Type(), dbMemo);
        // The set opens on its first row.
        EXPECT_EQ(rs.Fields("Surname").Value().AsText(), "Aaron");
        EXPECT_EQ(rs.Fields("ID NO").Value().AsLong(), 1);  // names are case-blind
        EXPECT_TRUE(rs.Fields("Forenames_Master_or_Father").Value().IsNull());
        int32_t count = 0, previous_id = 0;
        // MoveFirst makes the walk independent of the reads above. Starting previous_id at 0
        // requires the first ID to be positive, and the strict comparison rules out a row visited
        // twice.
        for (rs.MoveFirst(); !rs.AtEOF(); rs.MoveNext()) {
            const int32_t id = rs.Fields("Id No").Value().AsLong();
            EXPECT_GT(id, previous_id);
            previous_id = id;
            ++count;
        }
        EXPECT_EQ(count, 20);
        // Being past the last row is a valid state, but moving further or reading a value there is
        // error 3021, no current record.
        EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3021);
        EXPECT_EQ(ErrorOf([&] { (void)rs.Fields("Surname").Value(); }), 3021);
        // Set and database are closed inside the block, so anything they wrote on closing would
        // show in the comparison below.
        rs.Close();
        db.Close();
    }
    EXPECT_EQ(testlib::ReadText(path), before);
}

TEST_F(CorpusRecordsetTest, FindFirstFindsTheFirstMatchingRow) {
    const std::string path = Copy("meza_test.mdb");
    REQUIRE_CORPUS(path);
    Database db = engine_.OpenDatabase(path);
    Recordset rs = db.OpenRecordset("merchant_taylors");
    rs.FindFirst("Surname = 'ABBIS'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Forenames").Value().AsText(), "John");  // row 3 comes before row 4
    rs.FindFirst("Surname='Abbis' AND Forenames='thomas'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Id No").Value().AsLong(), 4);
    // The brackets let a column name contain a space. The set stands on ID 4 and the rows lie in
    // ID order, so finding 2 shows that the search starts at the first row and not at the current
    // one.
    rs.FindFirst("[Id No] = 2");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Surname").Value().AsText(), "Abbey");
    rs.FindFirst("Surname = 'Nobody'");
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Surname").Value().AsText(), "Abbey");  // the position stays
    // Three different failures: an expression that breaks off is 3075, an unknown column 3070, and
    // a text column compared with a number 3464.
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("Surname = "); }), 3075);
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("Nickname = 'x'"); }), 3070);
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("Surname = 5"); }), 3464);
}

TEST_F(CorpusRecordsetTest, FindsUnicodeTextWithoutRegardToCase) {
    const std::string path = Copy("jackcess_testUnicodeCompV2003.mdb");
    REQUIRE_CORPUS(path);
    Database db = engine_.OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Table");
    struct Case {
        const char* criteria;
        int32_t id;
    };
    // One literal each with accented Latin letters, Cyrillic and plain ASCII, so the comparison
    // has to handle more than the ASCII letters.
    const Case kCases[] = {
        {"Unicode = 'ÄÄKKÖSIÄ'", 2}, {"Unicode = 'мир'", 3}, {"Unicode = 'ONLY ASCII CHARS'", 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.criteria);
        rs.FindFirst(c.criteria);
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(rs.Fields("ID").Value().AsLong(), c.id);
    }
}

TEST_F(CorpusRecordsetTest, QueriesFilterOrderAndProject) {
    const std::string path = Copy("meza_test.mdb");
    REQUIRE_CORPUS(path);
    Database db = engine_.OpenDatabase(path);
    // The column list and the order use names with and without the table in front. The result
    // column is called just "Id No", without the table name.
    Recordset q = db.OpenRecordset(
        "SELECT merchant_taylors.[Id No], Forenames FROM merchant_taylors WHERE Surname='abbis' "
        "ORDER BY merchant_taylors.Forenames DESC");
    ASSERT_EQ(q.GetFields().Count(), 2);
    EXPECT_EQ(q.GetFields()[0].Name(), "Id No");
    std::vector<std::string> names;
    for (; !q.AtEOF(); q.MoveNext()) names.push_back(q.Fields("Forenames").Value().AsText());
    EXPECT_EQ(names, (std::vector<std::string>{"Thomas", "John", "James"}));
    // Surname serves the WHERE clause but is not in the column list, so the set has no such field.
    // The error comes from Fields itself, before any value is read.
    EXPECT_EQ(ErrorOf([&] { (void)q.Fields("Surname"); }), 3265);  // not selected
    // The loop above left the set past its last row. Back on a row, the 3027 from Edit can only
    // mean that a query result is read-only, not that a current row is missing.
    q.MoveFirst();
    EXPECT_EQ(ErrorOf([&] { q.Edit(); }), 3027);
    EXPECT_EQ(ErrorOf([&] { q.AddNew(); }), 3027);

    // Every row, by surname then by the table order of ties.
    Recordset all = db.OpenRecordset("SELECT * FROM merchant_taylors ORDER BY Surname");
    EXPECT_EQ(all.RecordCount(), 20);
    // The empty text sorts before every surname, so the first row passes without a special case.
    std::string previous;
    for (; !all.AtEOF(); all.MoveNext()) {
        const std::string surname = all.Fields("Surname").Value().AsText();
        // Compares with the engine's own text order, because byte order would treat case and
        // accents differently. Equal surnames are allowed, as there are several rows named Abbis.
        EXPECT_LE(query::CompareText(previous, surname), 0) << previous << " / " << surname;
        previous = surname;
    }
}

TEST_F(CorpusRecordsetTest, ReportsTheErrorsTheMergeExpects) {
    const std::string path = Copy("jackcess_queryTestV2000.mdb");
    REQUIRE_CORPUS(path);
    Database db = engine_.OpenDatabase(path);
    Recordset empty = db.OpenRecordset("Table1");
    EXPECT_TRUE(empty.AtEOF());
    // With no rows there is nothing to move to or edit, hence 3021 twice. Update fails with 3020
    // instead, since neither AddNew nor Edit came before it.
    EXPECT_EQ(ErrorOf([&] { empty.MoveFirst(); }), 3021);
    EXPECT_EQ(ErrorOf([&] { empty.Edit(); }), 3021);
    EXPECT_EQ(ErrorOf([&] { empty.Update(); }), 3020);
    // The column name is checked even though the set has no current row, so the error is 3265 and
    // not 3021.
    EXPECT_EQ(ErrorOf([&] { (void)empty.Fields("NoSuchColumn"); }), 3265);
    // A missing table is 3078 whether it is opened by name or through a SELECT. Asking TableDefs
    // for the same table gives 3265, the error for an item not found in a collection.
    EXPECT_EQ(ErrorOf([&] { (void)db.OpenRecordset("TidxTextFlags"); }), 3078);
    EXPECT_EQ(ErrorOf([&] { (void)db.OpenRecordset("SELECT * FROM TidxTextFlags"); }), 3078);
    // An unknown column in a SELECT list is 3061, whereas the same mistake in FindFirst criteria
    // is 3070.
    EXPECT_EQ(ErrorOf([&] { (void)db.OpenRecordset("SELECT NoSuch FROM Table1"); }), 3061);
    // Queries here take a single table and criteria without the > operator; anything beyond that
    // must be refused with an error and not answered wrongly.
    EXPECT_EQ(ErrorOf([&] { (void)db.OpenRecordset("SELECT * FROM Table1, Table2"); }), 3131);
    EXPECT_EQ(ErrorOf([&] { (void)db.OpenRecordset("SELECT * FROM Table1 WHERE x > 1"); }), 3075);
    EXPECT_EQ(ErrorOf([&] { (void)db.TableDefs("TidxTextFlags"); }), 3265);
    db.Close();
    db.Close();  // harmless
    // Closing the database also ends the sets opened from it: even AtEOF, which reads no row, now
    // raises 3420.
    EXPECT_EQ(ErrorOf([&] { (void)empty.AtEOF(); }), 3420);
    EXPECT_EQ(ErrorOf([&] { (void)db.OpenRecordset("Table1"); }), 3420);
}

TEST(DBEngineTest, RefusesMissingAndForeignFiles) {
    testlib::TempDir dir;
    DBEngine engine;
    EXPECT_EQ(ErrorOf([&] { (void)engine.OpenDatabase(dir.File("missing.ovs")); }), 3024);
    const std::string junk = dir.File("junk.ovs");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and all
    // 8192 bytes are in the file before the engine opens it.
    std::ofstream(junk, std::ios::binary) << std::string(8192, 'x');
    EXPECT_EQ(ErrorOf([&] { (void)engine.OpenDatabase(junk); }), 3343);
    // Files are opened for writing, so a refusal must also leave the foreign file exactly as it
    // was.
    EXPECT_EQ(testlib::ReadText(junk), std::string(8192, 'x'));
}

TEST_F(CorpusRecordsetTest, TableDefsShowColumnsAndProperties) {
    const std::string path = Copy("meza_test.mdb");
    REQUIRE_CORPUS(path);
    Database db = engine_.OpenDatabase(path);
    // The lookup ignores case, while Name returns the spelling stored in the file.
    TableDef def = db.TableDefs("MERCHANT_TAYLORS");
    EXPECT_EQ(def.Name(), "merchant_taylors");
    Fields fields = def.GetFields();
    EXPECT_EQ(fields.Count(), 12);
    EXPECT_EQ(fields("surname").Name(), "Surname");
    EXPECT_EQ(fields("Surname").Size(), 50);
    // The default is kept as the text of an expression, so its quotes belong to the value: seven
    // characters, not the five of Smith.
    EXPECT_EQ(fields("Surname").DefaultValue(), Variant("\"Smith\""));
    EXPECT_EQ(fields("Surname").AllowZeroLength(), Variant(true));
    EXPECT_EQ(fields("Surname").Required(), Variant(false));
    EXPECT_EQ(ErrorOf([&] { (void)fields("Surname").Value(); }), 3219);  // definitions hold no values
    EXPECT_EQ(ErrorOf([&] { (void)fields("Nickname"); }), 3265);
    // CreateField only makes a loose definition; the clash with the existing Surname column is
    // reported when it is appended.
    EXPECT_EQ(ErrorOf([&] { fields.Append(def.CreateField("Surname", dbText, 50)); }), 3191);
}

}  // namespace
}  // namespace jet::dao
