// A write cut off part-way, as when the process is killed: each page write of an insert is whole
// or absent, and the pages go out in an order that keeps the file readable after any of them. The
// file must then open, and every row saved before must read back unchanged; the row being added
// may or may not be there. Both by injected failures after each page write (every cut point of
// one insert that allocates data, long-value and index pages) and by killing a real writer process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "jet/create/database_creator.h"
#include "testlib/cut_off_file_system.h"
#include "jet/engine/database_file.h"
#include "testlib/write_test_tables.h"
#include "testlib/temp_dir.h"

namespace {

using jet::ColumnType;
using jet::Value;
using jet::write_test::CutOffFileSystem;
using jet::write_test::NewTable;

jet::schema::TableDefinition Texts() {
    return NewTable("Texts")
        .AutoId("ID")
        .Column("Name", ColumnType::kText, 510)
        .Column("Note", ColumnType::kMemo)
        .Index("Name", {1}, 0x81)
        .def();
}

jet::Row TextRow(int i) {
    return {Value(), Value::Text("Text " + std::to_string(i) + std::string(120, 'x')),
            i % 5 == 0 ? Value::Text(std::string(static_cast<size_t>(500 + i * 37), 'n')) : Value()};
}

std::vector<jet::Row> ReadAllRows(const std::string& path) {
    std::vector<jet::Row> rows;
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    EXPECT_TRUE(db.ok()) << db.status().ToString();
    if (!db.ok()) return rows;
    auto t = (*db)->Table("Texts");
    EXPECT_TRUE(t.ok());
    if (!t.ok()) return rows;
    EXPECT_TRUE((*db)
                    ->ScanRows(**t,
                               [&](jet::RowId, const jet::Row& r) {
                                   rows.push_back(r);
                                   return true;
                               })
                    .ok());
    return rows;
}

TEST(CrashWrite, EveryCutPointOfAnInsertLeavesTheSavedRowsReadable) {
    testlib::TempDir dir;
    const std::string base = dir.File("base.ovs");
    std::vector<jet::Row> saved;
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), base).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
        const jet::schema::TableDefinition& t = *db->Table("Texts").value();
        // Enough rows that the next one needs a new data page and splits the index root.
        for (int i = 0; i < 400; ++i) ASSERT_TRUE(db->InsertRow(t, TextRow(i)).ok());
    }
    saved = ReadAllRows(base);
    ASSERT_EQ(saved.size(), 400u);
    // The insert under test: a long memo (a chain of fresh pages) and a new name.
    const jet::Row pending = {Value(), Value::Text("Neu"), Value::Text(std::string(10000, 'c'))};
    int writes = 0;
    {
        std::filesystem::copy_file(base, dir.File("count.ovs"));
        CutOffFileSystem unlimited(1 << 30);
        auto db = jet::DatabaseFile::Open(unlimited, dir.File("count.ovs"), true).value();
        ASSERT_TRUE(db->InsertRow(*db->Table("Texts").value(), pending).ok());
        writes = unlimited.writes_done();
    }
    ASSERT_GE(writes, 5) << "the insert should touch several pages";
    for (int cut = 0; cut < writes; ++cut) {
        SCOPED_TRACE("page writes before the cut: " + std::to_string(cut));
        const std::string path = dir.File("cut" + std::to_string(cut) + ".ovs");
        std::filesystem::copy_file(base, path);
        {
            CutOffFileSystem fs(cut);
            auto db = jet::DatabaseFile::Open(fs, path, true).value();
            EXPECT_FALSE(db->InsertRow(*db->Table("Texts").value(), pending).ok());
        }
        std::vector<jet::Row> rows = ReadAllRows(path);
        ASSERT_GE(rows.size(), saved.size());
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), rows.begin()));
        // A new row, when it made it, is the whole row.
        if (rows.size() > saved.size()) {
            EXPECT_EQ(rows.back()[2], pending[2]);
        }
        // Opened for writing again, the file settles what the cut left: a row without its index
        // entries gets them, and the next row a number that no row holds.
        {
            auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true).value();
            const jet::schema::TableDefinition& t = *db->Table("Texts").value();
            ASSERT_TRUE(db->InsertRow(t, TextRow(999)).ok());
            std::set<int64_t> ids;
            size_t count = 0;
            ASSERT_TRUE(db->ScanRows(t, [&](jet::RowId, const jet::Row& r) {
                              ids.insert(r[0].integer());
                              ++count;
                              return true;
                          }).ok());
            EXPECT_EQ(ids.size(), count) << "an AutoNumber was handed out twice";
            for (const std::string& line : db->Check()) ADD_FAILURE() << line;
        }
        std::filesystem::remove(path);
    }
}

TEST(CrashWrite, AKilledWriterLeavesEveryRowItSaved) {
    testlib::TempDir dir;
    const std::string path = dir.File("killed.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
    }
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true);
        if (!db.ok()) _exit(1);
        const jet::schema::TableDefinition& t = *(*db)->Table("Texts").value();
        for (int i = 0;; ++i) {
            if (!(*db)->InsertRow(t, TextRow(i)).ok()) _exit(2);
            // Tell the parent this row is saved (InsertRow has returned).
            if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    close(pipe_fds[1]);
    int last = -1, got;
    while (last < 300 && read(pipe_fds[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    // Rows reported in the pipe before the kill landed are saved too.
    while (read(pipe_fds[0], &got, sizeof got) == sizeof got) last = got;
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

    std::vector<jet::Row> rows = ReadAllRows(path);
    ASSERT_GE(static_cast<int>(rows.size()), last + 1);
    for (int i = 0; i <= last; ++i) {
        jet::Row expected = TextRow(i);
        expected[0] = Value::Long(i + 1);
        EXPECT_EQ(rows[static_cast<size_t>(i)], expected) << "row " << i;
    }
}

}  // namespace
