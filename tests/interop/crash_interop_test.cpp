// Files cut off in the middle of an insert (every point between two page writes) read by the
// independent readers: mdb-reader reads the same rows as our reader, mdbtools reads as many.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/cut_off_file_system.h"
#include "testlib/engine/interop_support.h"
#include "testlib/engine/new_table.h"
#include "testlib/engine/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::Value;

// Each round copies the same base file, lets `cut` page writes through and has the readers compare
// the result. The loop has no count of its own: it ends with the first cut large enough for the
// insert to finish.
TEST(CrashInterop, CutOffInsertsLeaveFilesEveryReaderReads) {
    const std::string no_reader = testlib::MissingMdbReader();
    const std::string no_mdbtools = testlib::MissingMdbtools();
    // One installed reader is enough to run; the checks in the loop are guarded one by one.
    if (!no_reader.empty() && !no_mdbtools.empty()) GTEST_SKIP() << no_reader << "; " << no_mdbtools;
    testlib::TempDir dir;
    const std::string base = dir.File("base.ovs");
    {
        // The inner block destroys `db` before the loop starts copying base.ovs.
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), base).value();
        ASSERT_TRUE(db->CreateTable(testlib::NewTable("Texts")
                                        .AutoId("ID")
                                        .Column("Name", ColumnType::kText, 510)
                                        .Column("Note", ColumnType::kMemo)
                                        .Index("Name", {1})
                                        .def())
                        .ok());
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        // Rows 0, 4, 8 up to 148, 38 in all, carry a 2000-character memo; the others leave Note
        // null.
        for (int i = 0; i < 150; ++i) {
            ASSERT_TRUE(
                db->InsertRow(t, {Value(), Value::Text("Zeile " + std::to_string(i) + std::string(100, 'z')),
                                  i % 4 ? Value() : Value::Text(std::string(2000, 'm'))})
                    .ok());
        }
    }
    // The null stands for the AutoId column, as in the rows above.
    const jet::Row pending = {Value(), Value::Text("Neu"), Value::Text(std::string(9000, 'c'))};
    for (int cut = 0;; ++cut) {
        SCOPED_TRACE("page writes before the cut: " + std::to_string(cut));
        const std::string path = dir.File("cut.ovs");
        // copy_file without options fails when the target exists, so the file of the round before
        // has to go first.
        std::filesystem::remove(path);
        std::filesystem::copy_file(base, path);
        // Declared outside the block, because the database and its file system must be gone before
        // other programs read the file.
        bool finished;
        {
            testlib::CutOffFileSystem fs(cut);
            auto db = jet::DatabaseFile::Open(fs, path, true).value();
            // A failed insert is the expected result of a cut, so it is recorded and not asserted.
            finished = db->InsertRow(*db->Table("Texts").value(), pending).ok();
        }
        if (no_reader.empty()) {
            testlib::ReaderOutcome o = testlib::CompareWithMdbReader(path, dir.path());
            EXPECT_TRUE(o.agreed) << o.report.substr(0, 2000);
        }
        if (no_mdbtools.empty()) {
            testlib::ReaderOutcome o = testlib::CompareWithMdbtools(path, dir.path(), "");
            EXPECT_TRUE(o.agreed) << o.report.substr(0, 2000);
        }
        // Comes after the comparisons, so the file of the completed insert is checked too.
        if (finished) break;
        // Keeps a never-finishing insert from looping for ever: the test fails if cut 100 still
        // stops it.
        ASSERT_LT(cut, 100);
    }
}

}  // namespace
