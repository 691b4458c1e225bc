// Write speed of the engine as the merge uses it: rows added through a dynaset (AddNew, Update) to a
// table with an AutoNumber primary key, a Text index, a Long index and a Memo column, then as many
// FindFirst + Edit + Update on the Text index; each size once with every Update in the file when it
// returns, and once with the inserts and the edits each in one transaction (BeginTrans ...
// CommitTrans, the commit included in the time). Each run is a child process of its own, so the
// peak memory reported is that run's alone. Plain main: prints the figures, asserts nothing.
//   bench_jet_write [rows...] [--dir DIR] [--only row|transaction]
//   (default: 10000 100000, both modes, DIR = the temp directory)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/create/database_creator.h"
#include "jet/dao/db_engine.h"
#include "jet/engine/database_file.h"
#include "jet/schema/table_definition.h"
#include "testlib/engine/new_table.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string NameOf(int i) { return "Systemtext " + std::to_string(i) + " Größe"; }

// AutoNumber primary key, a unique text index, a plain long index and a memo column.
jet::schema::TableDefinition TextsTable() {
    using jet::ColumnType;
    return testlib::NewTable("TidxTexts")
        .AutoId("ID")
        .Column("Name", ColumnType::kText, 510)
        .Column("ParentID", ColumnType::kLong, 4)
        .Column("Remark", ColumnType::kMemo)
        .Index("Name", {1}, 0x81)
        .Index("ParentID", {2})
        .def();
}

int RunSize(int rows, const std::string& dir, bool in_transaction) {
    const std::string path = dir + "/bench_jet_write_" + std::to_string(rows) + ".ovs";
    std::filesystem::remove(path);
    {
        auto file = jet::create::CreateDatabase(jet::DefaultFileSystem(), path);
        if (!file.ok() || !(*file)->CreateTable(TextsTable()).ok()) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
    }
    jet::dao::DBEngine engine;
    jet::dao::Database db = engine.OpenDatabase(path);
    jet::dao::Recordset rs = db.OpenRecordset("TidxTexts");
    jet::dao::Workspace ws = engine.Workspaces(0);
    auto start = Clock::now();
    if (in_transaction) ws.BeginTrans();
    for (int i = 0; i < rows; ++i) {
        rs.AddNew();
        rs.Fields("Name") = jet::dao::Variant(NameOf(i));
        rs.Fields("ParentID") = jet::dao::Variant(static_cast<int32_t>(i / 20));
        if (i % 4 == 0) rs.Fields("Remark") = jet::dao::Variant("Bemerkung zu " + std::to_string(i));
        rs.Update();
    }
    if (in_transaction) ws.CommitTrans();
    const double insert_s = Seconds(start);

    start = Clock::now();
    if (in_transaction) ws.BeginTrans();
    for (int i = 0; i < rows; ++i) {
        int k = static_cast<int>((static_cast<int64_t>(i) * 7919) % rows);
        rs.FindFirst("Name = '" + NameOf(k) + "'");
        if (rs.NoMatch()) {
            std::fprintf(stderr, "row %d not found\n", k);
            return 1;
        }
        rs.Edit();
        rs.Fields("Remark") = jet::dao::Variant("geändert " + std::to_string(i));
        rs.Update();
    }
    if (in_transaction) ws.CommitTrans();
    const double edit_s = Seconds(start);
    rs.Close();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%8d rows %-14s insert %8.3f s (%6.1f us/row)  FindFirst+Edit+Update %8.3f s (%6.1f us/row)  "
        "peak RSS %7.1f MiB  file %6.1f MiB\n",
        rows, in_transaction ? "(transaction)" : "(row by row)", insert_s, insert_s * 1e6 / rows, edit_s,
        edit_s * 1e6 / rows, usage.ru_maxrss / 1024.0, std::filesystem::file_size(path) / 1048576.0);
    std::fflush(stdout);
    std::filesystem::remove(path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else
            sizes.push_back(std::atoi(a.c_str()));
    }
    if (sizes.empty()) sizes = {10000, 100000};
    int failed = 0;
    for (int rows : sizes)
        for (bool in_transaction : {false, true}) {
            if (!only.empty() && only != (in_transaction ? "transaction" : "row")) continue;
            pid_t child = fork();
            if (child == 0) {
                int rc = 1;
                try {
                    rc = RunSize(rows, dir, in_transaction);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%d rows: %s\n", rows, e.what());
                }
                std::_Exit(rc);
            }
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
    return failed == 0 ? 0 : 1;
}
