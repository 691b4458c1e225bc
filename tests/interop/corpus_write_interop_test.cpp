// Access-made files changed by our engine: rows added to every user table (AutoNumbers assigned,
// unique keys kept unique), a column added to tables that hold rows, and one more row using it.
// Afterwards our check finds every index consistent, mdb-reader reads every row exactly as our
// reader does, and mdbtools reads every table completely. The corpus is copied, never changed.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/engine/database_file.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace {

using jet::ColumnType;
using jet::Value;

// A column counts even if it is just one part of a unique index over several columns. Matching
// goes by column_id, since index definitions refer to columns by that and not by their position in
// the row.
bool InUniqueIndex(const jet::schema::TableDefinition& t, const jet::schema::ColumnDef& c) {
    for (const auto& r : t.real_indexes) {
        if (!r.unique()) continue;
        for (const auto& ic : r.columns) {
            if (ic.column_id == c.column_id) return true;
        }
    }
    return false;
}

// A value for column `c` that no row has yet, or Null when the type has no such easy value.
Value Fresh(const jet::schema::ColumnDef& c, const std::vector<jet::Row>& rows, size_t k, int serial) {
    // Starting at 0 means that an empty column, or one with negative numbers only, begins at
    // `serial`. Text, binary, GUID and numeric values are passed over; the rest is read through
    // real() or integer() according to its kind.
    double highest = 0;
    for (const auto& r : rows) {
        if (r[k].kind() == Value::Kind::kText) continue;
        if (!r[k].is_null() && (r[k].kind() == Value::Kind::kDouble || r[k].kind() == Value::Kind::kSingle ||
                                r[k].kind() == Value::Kind::kDateTime)) {
            highest = std::max(highest, r[k].real());
        } else if (!r[k].is_null() && r[k].kind() != Value::Kind::kBinary &&
                   r[k].kind() != Value::Kind::kGuid && r[k].kind() != Value::Kind::kNumeric) {
            highest = std::max(highest, static_cast<double>(r[k].integer()));
        }
    }
    switch (c.type) {
        case ColumnType::kInteger:
            // With 120 as the highest value, serial 2 gives 122. The cap of 32000 keeps the cast
            // within the range of int16_t.
            return Value::Integer(static_cast<int16_t>(std::min(32000.0, highest + serial)));
        case ColumnType::kLong:
            return Value::Long(static_cast<int32_t>(highest + serial));
        case ColumnType::kDouble:
            return Value::Double(highest + serial);
        case ColumnType::kDateTime:
            return Value::DateTime(std::max(36526.0, highest + serial));
        case ColumnType::kText:
            // The column length counts two bytes per character, hence the halving: a length of 100
            // leaves "w1ü" whole, a length of 4 cuts it to "w1".
            return Value::Text(("w" + std::to_string(serial) + "ü").substr(0, c.length / 2));
        default:
            return Value();
    }
}

// A refused operation is not a failure of the test. It is kept here as text and printed, while the
// files must still pass the checks afterwards.
struct Changed {
    int rows_added = 0;
    int columns_added = 0;
    std::vector<std::string> refused;
};

Changed AddRowsAndColumns(jet::DatabaseFile& db) {
    Changed changed;
    // The names are collected first because the loop alters tables through the same database, and
    // the catalog should not be walked while it changes.
    std::vector<std::string> tables;
    for (const auto& e : db.Catalog()) {
        if (e.type == 1 && !e.system) tables.push_back(e.name);
    }
    for (const std::string& name : tables) {
        auto t = db.Table(name);
        if (!t.ok()) {
            changed.refused.push_back(name + ": " + t.status().ToString());
            continue;
        }
        // This is a snapshot from before the changes; rows inserted below are not added to it. New
        // values therefore differ among themselves through `serial`: with 40 as the highest, the
        // three rows get 41, 42 and 43.
        std::vector<jet::Row> rows;
        std::vector<jet::RowId> ids;
        EXPECT_TRUE(db.ScanRows(**t, [&](jet::RowId id, const jet::Row& r) {
                          rows.push_back(r);
                          ids.push_back(id);
                          return true;
                      }).ok());
        for (int serial = 1; serial <= 3; ++serial) {
            // The last existing row serves as the template, so columns outside unique indexes
            // carry values the table has accepted before. An empty table starts from nulls
            // instead.
            jet::Row row = rows.empty() ? jet::Row((*t)->columns.size()) : rows.back();
            for (size_t k = 0; k < row.size(); ++k) {
                const auto& c = (*t)->columns[k];
                if (c.is_auto_number())
                    row[k] = Value();
                else if (InUniqueIndex(**t, c))
                    row[k] = Fresh(c, rows, k, serial);
            }
            auto id = db.InsertRow(**t, row);
            if (id.ok())
                ++changed.rows_added;
            else
                changed.refused.push_back(name + ": " + id.status().ToString());
        }
        // When the column is refused, the rest of this table's steps are skipped, since they write
        // to it. The rows added so far remain counted.
        jet::Status s = db.AddColumn(name, testlib::TextColumn("Zusatz", 100, true));
        if (!s.ok()) {
            changed.refused.push_back(name + ": add column: " + s.ToString());
            continue;
        }
        ++changed.columns_added;
        // The definition is fetched again because rows are sized and filled by its columns, and
        // there is now one more, at the end. back() in the rows below relies on that position.
        t = db.Table(name);
        // An Access-written row takes a value in the new column: it grows and moves or is repacked.
        if (!ids.empty()) {
            auto old_row = db.ReadRow(**t, ids.front());
            if (old_row.ok()) {
                jet::Row grown = *old_row;
                grown.back() = Value::Text("nachgetragen für eine alte Zeile");
                jet::Status u = db.UpdateRow(**t, ids.front(), grown);
                if (!u.ok()) changed.refused.push_back(name + ": update: " + u.ToString());
            }
        }
        jet::Row row((*t)->columns.size());
        // This row starts from nulls instead of a template. Serial 10 stays clear of the 1 to 3
        // used above: with 40 as the highest, it gives 50. `rows` still has the old column count,
        // so Fresh may be called only for old columns; the new one belongs to no index. Required
        // columns still null borrow the value of the last old row.
        for (size_t k = 0; k < row.size(); ++k) {
            const auto& c = (*t)->columns[k];
            if (!c.is_auto_number() && InUniqueIndex(**t, c)) row[k] = Fresh(c, rows, k, 10);
            if (c.properties.required.value_or(false) && row[k].is_null() && !rows.empty())
                row[k] = rows.back()[k];
        }
        row.back() = Value::Text("hinzugefügt");
        auto id = db.InsertRow(**t, row);
        if (id.ok())
            ++changed.rows_added;
        else
            changed.refused.push_back(name + ": after adding a column: " + id.status().ToString());
    }
    // A new table beside Access's own, with a key, an index and a memo.
    jet::Status created = db.CreateTable(testlib::NewTable("Neue Tabelle")
                                             .AutoId("ID")
                                             .Column("Name", ColumnType::kText, 100)
                                             .Column("Notiz", ColumnType::kMemo)
                                             .Index("Name", {1}, 0x81)
                                             .def());
    if (!created.ok()) {
        changed.refused.push_back("new table: " + created.ToString());
        return changed;
    }
    const jet::schema::TableDefinition& fresh = *db.Table("Neue Tabelle").value();
    for (int i = 0; i < 30; ++i) {
        // Every third entry has a memo, growing with i: empty for 0, 900 characters for 3, 8100
        // for 27. Short and long texts are thus both written, with nulls between them.
        auto id = db.InsertRow(
            fresh, {Value(), Value::Text("Eintrag " + std::to_string(i)),
                    i % 3 ? Value() : Value::Text(std::string(static_cast<size_t>(i * 300), 'e'))});
        if (id.ok())
            ++changed.rows_added;
        else
            changed.refused.push_back("new table: " + id.status().ToString());
    }
    return changed;
}

TEST(CorpusWriteInterop, ChangedAccessFilesStayReadableEverywhere) {
    const std::string corpus = testlib::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    const std::string no_reader = testlib::MissingMdbReader();
    const std::string no_mdbtools = testlib::MissingMdbtools();
    int files = 0, rows_added = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".mdb") continue;
        SCOPED_TRACE(entry.path().filename().string());
        testlib::TempDir dir;
        const std::string path = dir.File(entry.path().filename().string());
        std::filesystem::copy_file(entry.path(), path);
        {
            // The inner block ends the writing handle before the file is opened again, so the
            // checks below work from what was stored in the file, not from state left over in
            // memory.
            auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true);
            ASSERT_TRUE(db.ok()) << db.status().ToString();
            Changed c = AddRowsAndColumns(**db);
            rows_added += c.rows_added;
            for (const std::string& r : c.refused) std::cout << "  refused " << r << "\n";
        }
        ++files;
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
        ASSERT_TRUE(db.ok()) << db.status().ToString();
        for (const std::string& line : (*db)->Check()) ADD_FAILURE() << line;
        if (no_reader.empty()) {
            testlib::ReaderOutcome o = testlib::CompareWithMdbReader(path, dir.path());
            EXPECT_TRUE(o.agreed) << o.report.substr(0, 3000);
        }
        if (no_mdbtools.empty()) {
            // mdbtools reads every table to its end: as many rows as ours.
            for (const auto& e : (*db)->Catalog()) {
                if (e.type != 1 || e.system) continue;
                int ours = 0;
                ASSERT_TRUE((*db)
                                ->ScanRows(*(*db)->Table(e.name).value(),
                                           [&](jet::RowId, const jet::Row&) {
                                               ++ours;
                                               return true;
                                           })
                                .ok());
                std::string out;
                // One JSON object per line makes the line count the row count. The shell reports
                // the status of wc, the last command in the pipe, so it is the comparison of
                // counts that reveals a table mdb-json did not read to its end.
                int rc = testlib::RunShell(
                    "mdb-json " + testlib::ShellQuote(path) + " " + testlib::ShellQuote(e.name) + " | wc -l",
                    &out);
                EXPECT_EQ(rc, 0) << out;
                EXPECT_EQ(std::stoi(out), ours) << e.name;
            }
        }
    }
    // Without these two, a directory with no .mdb files, or a run in which each insert was
    // refused, would pass unnoticed.
    EXPECT_GT(files, 0);
    EXPECT_GT(rows_added, 0);
    if (!no_reader.empty()) std::cout << "mdb-reader comparison skipped: " << no_reader << "\n";
    if (!no_mdbtools.empty()) std::cout << "mdbtools comparison skipped: " << no_mdbtools << "\n";
}

}  // namespace
