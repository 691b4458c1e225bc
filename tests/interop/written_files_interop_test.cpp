// Files our engine creates and changes, read by the independent readers: every column type, Null,
// umlauts, long values in all three forms, rows replaced in place and moved to other pages, a column
// added to a table that holds rows. mdb-reader and mdbtools must see exactly what we wrote (our own
// export, itself checked against the written values in the engine tests, is the reference).
#include <gtest/gtest.h>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::Value;
using testlib::NewTable;

Value Text(const std::string& s) { return Value::Text(s); }

// A file with a table of every column type and a table that grew a column.
std::string WriteFixture(const testlib::TempDir& dir) {
    const std::string path = dir.File("written.ovs");
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    EXPECT_TRUE(db->CreateTable(NewTable("AllTypes")
                                    .AutoId("ID")
                                    .Column("Flag", ColumnType::kBoolean)
                                    .Column("Small", ColumnType::kByte)
                                    .Column("Int", ColumnType::kInteger)
                                    .Column("Lng", ColumnType::kLong)
                                    .Column("Money", ColumnType::kCurrency)
                                    .Column("Sng", ColumnType::kSingle)
                                    .Column("Dbl", ColumnType::kDouble)
                                    .Column("When", ColumnType::kDateTime)
                                    .Column("Bin", ColumnType::kBinary, 50)
                                    .Column("Name", ColumnType::kText, 510)
                                    .Column("Pic", ColumnType::kOle)
                                    .Column("Note", ColumnType::kMemo)
                                    .Column("Guid", ColumnType::kGuid)
                                    .Index("Name", {10})
                                    .Index("Lng", {4}, 0x81)
                                    .def())
                    .ok());
    const jet::schema::TableDefinition& t = *db->Table("AllTypes").value();
    std::vector<jet::RowId> ids;
    for (int i = 0; i < 120; ++i) {
        jet::Row row(t.columns.size());
        row[1] = Value::Boolean(i % 2 == 0);
        row[2] = Value::Byte(static_cast<uint8_t>(i * 2));
        row[3] = Value::Integer(static_cast<int16_t>(-i * 100));
        row[4] = Value::Long(i * 1000003);
        row[5] = Value::Currency(int64_t(i) * 123456789);
        row[6] = Value::Single(static_cast<float>(i) / 4.0f);
        row[7] = Value::Double(i * 3.14159265358979);
        row[8] = Value::DateTime(36526.5 + i * 1.25);  // from 2000-01-01 12:00
        if (i % 5 != 0) row[9] = Value::Binary({0x01, static_cast<uint8_t>(i + 1), 0x7F, 0xFE});
        row[10] = i % 7 == 0 ? Value() : Text("Zeile " + std::to_string(i) + " Größe Übung ÄÖÜ äöü ß €");
        if (i % 3 == 0) row[11] = Value::Binary(std::vector<uint8_t>(static_cast<size_t>(i * 50 + 1), 0xAB));
        if (i % 4 != 1) row[12] = Text(std::string(static_cast<size_t>(i * 97), char('a' + i % 26)) + "ü");
        if (i % 2 == 1) {
            std::array<uint8_t, 16> g{};
            for (size_t k = 0; k < 16; ++k) g[k] = static_cast<uint8_t>(i + k * 17);
            row[13] = Value::Guid(g);
        }
        ids.push_back(db->InsertRow(t, row).value());
    }
    // Replace some rows: shorter, longer (moved), long values in other forms.
    for (int i = 0; i < 120; i += 9) {
        jet::Row row = db->ReadRow(t, ids[i]).value();
        row[10] = Text(std::string(180, 'L') + " verlängert " + std::to_string(i));
        row[12] = i % 2 ? Value() : Text(std::string(5000, 'Q'));
        row[3] = Value();
        EXPECT_TRUE(db->UpdateRow(t, ids[i], row).ok());
    }

    EXPECT_TRUE(
        db->CreateTable(NewTable("Sprachen").AutoId("ID").Column("Name", ColumnType::kText, 100).def()).ok());
    const jet::schema::TableDefinition& s = *db->Table("Sprachen").value();
    for (const char* name : {"Deutsch", "English", "Français", "Español"}) {
        EXPECT_TRUE(db->InsertRow(s, {Value(), Text(name)}).ok());
    }
    EXPECT_TRUE(db->AddColumn("Sprachen", testlib::TextColumn("Kürzel", 20, false)).ok());
    EXPECT_TRUE(db->InsertRow(*db->Table("Sprachen").value(), {Value(), Text("Italiano"), Text("it")}).ok());
    // Enough columns with long names that the definition continues on a second page.
    for (int c = 0; c < 40; ++c) {
        std::string name = "Text_" + std::to_string(c) + "_" + std::string(50, 'y');
        EXPECT_TRUE(db->AddColumn("Sprachen", testlib::TextColumn(name, 60, true)).ok());
    }
    jet::Row wide(db->Table("Sprachen").value()->columns.size());
    wide[1] = Text("Nederlands");
    for (size_t k = 3; k < wide.size(); ++k) wide[k] = Text("w" + std::to_string(k));
    EXPECT_TRUE(db->InsertRow(*db->Table("Sprachen").value(), wide).ok());
    // A table of fixed-length columns only that then gains a Text column: its older rows must read
    // alike everywhere.
    EXPECT_TRUE(db->CreateTable(NewTable("Zahlen")
                                    .AutoId("ID")
                                    .Column("Wert", ColumnType::kLong)
                                    .Column("Am", ColumnType::kDateTime)
                                    .def())
                    .ok());
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(db->InsertRow(*db->Table("Zahlen").value(),
                                  {Value(), Value::Long(i * 7), Value::DateTime(40000 + i)})
                        .ok());
    }
    EXPECT_TRUE(db->AddColumn("Zahlen", testlib::TextColumn("Notiz", 80, true)).ok());
    auto added = db->InsertRow(*db->Table("Zahlen").value(),
                               {Value(), Value::Long(-1), Value(), Text("nach der neuen Spalte")});
    EXPECT_TRUE(added.ok()) << added.status().ToString();
    // Fixed-length Text: the readers see the blanks Jet pads such values with.
    EXPECT_TRUE(db->CreateTable(NewTable("Kennungen")
                                    .AutoId("ID")
                                    .Column("Code", ColumnType::kText, 20, 0x01)
                                    .Column("Name", ColumnType::kText, 40)
                                    .def())
                    .ok());
    for (const char* code : {"ab", "zehn Zeich", "Größe"})
        EXPECT_TRUE(db->InsertRow(*db->Table("Kennungen").value(), {Value(), Text(code), Text(code)}).ok());
    for (const std::string& line : db->Check()) ADD_FAILURE() << line;
    return path;
}

TEST(WrittenFilesInterop, MdbReaderReadsWhatWeWrote) {
    std::string missing = testlib::MissingMdbReader();
    if (!missing.empty()) GTEST_SKIP() << missing;
    testlib::TempDir dir;
    std::string path = WriteFixture(dir);
    testlib::ReaderOutcome o = testlib::CompareWithMdbReader(path, dir.path());
    EXPECT_TRUE(o.agreed) << o.report;
}

TEST(WrittenFilesInterop, MdbtoolsReadsWhatWeWrote) {
    std::string missing = testlib::MissingMdbtools();
    if (!missing.empty()) GTEST_SKIP() << missing;
    testlib::TempDir dir;
    std::string path = WriteFixture(dir);
    // mdbtools prints Binary values only up to their first zero byte and GUIDs in an encoding of its
    // own; mdb-reader compares those columns.
    testlib::ReaderOutcome o =
        testlib::CompareWithMdbtools(path, dir.path(), "AllTypes.Bin AllTypes.Pic AllTypes.Guid");
    EXPECT_TRUE(o.agreed) << o.report;
    // mdb-schema reads the definitions: every table and the columns added later.
    std::string schema;
    ASSERT_EQ(testlib::RunShell("mdb-schema " + testlib::ShellQuote(path), &schema), 0) << schema;
    for (const char* name : {"[AllTypes]", "[Sprachen]", "[Kürzel]", "[Guid]", "[Note]", "[Text_39_"}) {
        EXPECT_NE(schema.find(name), std::string::npos) << name << "\n" << schema.substr(0, 3000);
    }
}

}  // namespace
