// Record-set speed on a generated 100,000-row table: equality FindFirst from the record set's lookup
// against full scans of the same set, and FindFirst + Edit + Update as the text merge issues them.
// Plain main: prints the figures; nothing is asserted.
//   bench_jet_dao [rows] [directory] [edits]   (edits: how many FindFirst + Edit + Update, default rows)
// The generated file is kept in `directory` and reused by the next run with the same row count.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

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

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string NameOf(int i) { return "Text " + std::to_string(i) + " Müller"; }

// A TidxTexts-shaped table: AutoNumber ID (primary key), ParentID, Name (indexed), Description.
jet::Status Generate(const std::string& path, int rows) {
    JET_ASSIGN_OR_RETURN(auto file, jet::create::CreateDatabase(jet::DefaultFileSystem(), path));
    using jet::ColumnType;
    JET_RETURN_IF_ERROR(file->CreateTable(testlib::NewTable("TidxTexts")
                                              .AutoId("ID")
                                              .Column("ParentID", ColumnType::kLong, 4)
                                              .Column("Name", ColumnType::kText, 510)
                                              .Column("Description", ColumnType::kMemo)
                                              .Index("Name", {2})
                                              .def()));
    JET_ASSIGN_OR_RETURN(const jet::schema::TableDefinition* table, file->Table("TidxTexts"));
    for (int i = 0; i < rows; ++i) {
        JET_ASSIGN_OR_RETURN(int32_t id, file->NextAutoNumber(*table));
        jet::Row row = {jet::Value::Long(id), jet::Value::Long(i / 50), jet::Value::Text(NameOf(i)),
                        i % 10 == 0 ? jet::Value::Text("Beschreibung " + std::to_string(i)) : jet::Value()};
        JET_ASSIGN_OR_RETURN(jet::RowId ignored, file->InsertRow(*table, row));
        (void)ignored;
    }
    return jet::Status::OK();
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    const int edit_count = argc > 3 ? std::atoi(argv[3]) : rows;
    const std::string path = dir + "/bench_jet_dao_" + std::to_string(rows) + ".ovs";
    try {
        auto start = Clock::now();
        if (!std::filesystem::exists(path)) {
            const jet::Status generated = Generate(path, rows);
            if (!generated.ok()) {
                std::fprintf(stderr, "cannot generate the table: %s\n", generated.ToString().c_str());
                std::filesystem::remove(path);
                return 1;
            }
            std::printf("generate %d rows (engine InsertRow):   %8.3f s\n", rows, Seconds(start));
        }

        jet::dao::DBEngine engine;
        jet::dao::Database db = engine.OpenDatabase(path);
        start = Clock::now();
        jet::dao::Recordset rs = db.OpenRecordset("TidxTexts");
        std::printf("open dynaset (%d rows):               %8.3f s\n", rs.RecordCount(), Seconds(start));

        // The machine is shared, so each figure is the best of three runs.
        auto best_of_3 = [](const auto& body) {
            double best = 1e9;
            for (int run = 0; run < 3; ++run) {
                const auto t = Clock::now();
                body();
                best = std::min(best, Seconds(t));
            }
            return best;
        };
        // Five full scans of the table in the file, and five walks of the set in memory, each
        // looking at every Name, as a search without a lookup would.
        auto file = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
        const jet::schema::TableDefinition* table = *(*file)->Table("TidxTexts");
        int64_t seen = 0;
        const double file_scans = best_of_3([&] {
            for (int pass = 0; pass < 5; ++pass)
                (void)(*file)->ScanRows(*table, [&](jet::RowId, const jet::Row& row) {
                    seen += row[2].is_null() ? 0 : 1;
                    return true;
                });
        });
        const double set_scans = best_of_3([&] {
            for (int pass = 0; pass < 5; ++pass)
                for (rs.MoveFirst(); !rs.AtEOF(); rs.MoveNext())
                    seen += rs.Fields("Name").Value().IsNull() ? 0 : 1;
        });
        std::printf("5 full scans of the table (file):       %8.3f s\n", file_scans);
        std::printf("5 full walks of the set (memory):       %8.3f s\n", set_scans);

        // 10,000 searches on a freshly opened set, the first of which builds the lookup.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(0, rows - 1);
        int found = 0;
        double build = 1e9, finds = 1e9;
        for (int run = 0; run < 3; ++run) {
            jet::dao::Recordset fresh = db.OpenRecordset("TidxTexts");
            const auto t = Clock::now();
            fresh.FindFirst("Name = '" + NameOf(pick(random)) + "'");
            build = std::min(build, Seconds(t));
            for (int i = 1; i < 10000; ++i) {
                fresh.FindFirst("Name = '" + NameOf(pick(random)) + "'");
                found += fresh.NoMatch() ? 0 : 1;
            }
            finds = std::min(finds, Seconds(t));
        }
        std::printf("10,000 FindFirst, lookup build included: %8.3f s  (build %.3f s; then %.2f us each)\n",
                    finds, build, (finds - build) * 1e6 / 9999);
        std::printf("  ratio to 5 file scans %.1fx, to 5 set walks %.1fx (less than 1 is faster)\n",
                    finds / file_scans, finds / set_scans);

        // The text merge's reading: one ordered query per group (50 rows each here).
        start = Clock::now();
        int64_t queried = 0;
        const int groups = std::max(rows / 50, 1);
        for (int g = 0; g < groups; ++g) {
            jet::dao::Recordset q = db.OpenRecordset(
                "SELECT * FROM TidxTexts WHERE ParentID=" + std::to_string(g) + " Order By TidxTexts.Name");
            queried += q.RecordCount();
        }
        const double queries = Seconds(start);
        std::printf("%d group queries (WHERE ParentID, ORDER BY Name): %.3f s  (%lld rows; %.1f us each)\n",
                    groups, queries, static_cast<long long>(queried), queries * 1e6 / groups);

        start = Clock::now();
        for (int i = 0; i < edit_count; ++i) {
            rs.FindFirst("Name = '" + NameOf(i) + "'");
            if (rs.NoMatch()) continue;
            rs.Edit();
            rs.Fields("Description") = jet::dao::Variant("edited " + std::to_string(i));
            rs.Update();
        }
        const double edits = Seconds(start);
        std::printf("%d FindFirst + Edit + Update:        %8.3f s  (%.2f us each)\n", edit_count, edits,
                    edits * 1e6 / std::max(edit_count, 1));
        db.Close();
        std::printf("peak memory:                            %8ld kB\n", PeakRssKb());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
