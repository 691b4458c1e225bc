// ovs-jet diff against two exports of the same pair of files, each a process as a user runs it.
//
//   bench_ovs_jet_diff [--rows N] [--repeat R]
//
// Generates two databases with a TidxTexts-like table of N rows (default 100000) into
// <build>/bench-data (kept for later runs): B is A with every 100th row changed, every 200th
// removed and N/200 rows added, as after a merge. Each command runs R times (default 5); the table
// shows the best and the median wall time, and the ratio of the diff to the two exports together.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/new_table.h"

namespace {

namespace fs = std::filesystem;

jet::Row TextRow(size_t i, bool changed) {
    return {jet::Value::Long(static_cast<int32_t>(i + 1)), jet::Value::Long(static_cast<int32_t>(i / 50)),
            jet::Value::Text("Text_" + std::to_string(i)),
            jet::Value::Text((changed ? "Meldung geändert " : "Meldung ") + std::to_string(i) +
                             ": Pumpe \xC3\xBC"
                             "berlastet, Anlage " +
                             std::to_string(i % 97)),
            i % 3 == 0 ? jet::Value() : jet::Value::Text("Pump " + std::to_string(i) + " overloaded")};
}

// side_b: the merged file (changed, removed and added rows).
jet::Status Generate(const std::string& path, size_t rows, bool side_b) {
    using jet::ColumnType;
    auto def = testlib::NewTable("TidxTexts")
                   .Column("ID", ColumnType::kLong, 4)
                   .Index("PrimaryKey", {0}, 0x89, 1)
                   .Column("ParentID", ColumnType::kLong, 4)
                   .Index("ParentID", {1})
                   .Column("Name", ColumnType::kText, 200)
                   .Column("L1031", ColumnType::kText, 510)
                   .Column("L1033", ColumnType::kText, 510)
                   .def();
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path);
    if (!db.ok()) return db.status();
    JET_RETURN_IF_ERROR((*db)->CreateTable(def));
    auto table = (*db)->Table("TidxTexts");
    if (!table.ok()) return table.status();
    size_t total = side_b ? rows + rows / 200 : rows;
    for (size_t i = 0; i < total; ++i) {
        if (side_b && i < rows && i % 200 == 7) continue;
        auto inserted = (*db)->InsertRow(**table, TextRow(i, side_b && i % 100 == 3));
        if (!inserted.ok()) return inserted.status();
    }
    return (*db)->Flush();
}

std::string Prepared(const fs::path& dir, size_t rows, bool side_b) {
    fs::path file = dir / ("ovs_jet_diff_" + std::to_string(rows) + (side_b ? "_b.mdb" : "_a.mdb"));
    if (fs::exists(file)) return file.string();
    std::cerr << "generating " << file << " ...\n";
    jet::Status s = Generate(file.string() + ".tmp", rows, side_b);
    if (!s.ok()) {
        std::cerr << "cannot generate: " << s.ToString() << "\n";
        std::exit(1);
    }
    fs::rename(file.string() + ".tmp", file);
    return file.string();
}

}  // namespace

int main(int argc, char** argv) {
    size_t rows = 100000, repeat = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--rows") rows = std::stoul(argv[i + 1]);
        if (a == "--repeat") repeat = std::max<size_t>(1, std::stoul(argv[i + 1]));
    }
    fs::path dir = fs::path(OVS_BINARY_DIR) / "bench-data";
    fs::create_directories(dir);
    std::string a = Prepared(dir, rows, false), b = Prepared(dir, rows, true);
    std::string tool = "'" + std::string(OVS_BINARY_DIR) + "/src/ovs-jet'";
    std::string qa = "'" + a + "'", qb = "'" + b + "'";

    struct Line {
        const char* what;
        std::vector<std::string> commands;  // run one after the other, timed together
        std::vector<double> times = {};
    };
    std::vector<Line> lines = {
        {"export A + export B (JSON)",
         {tool + " export " + qa + " > /dev/null", tool + " export " + qb + " > /dev/null"}},
        {"export A + export B (CSV)",
         {tool + " export " + qa + " --csv --table TidxTexts > /dev/null",
          tool + " export " + qb + " --csv --table TidxTexts > /dev/null"}},
        {"diff A B (text)", {tool + " diff " + qa + " " + qb + " > /dev/null"}},
        {"diff A B --json", {tool + " diff --json " + qa + " " + qb + " > /dev/null"}},
        {"diff A A (equal)", {tool + " diff " + qa + " " + qa + " > /dev/null"}},
    };
    for (Line& l : lines) bench::TimeCommand(l.commands[0], 1);  // warm the page cache
    for (size_t r = 0; r < repeat; ++r) {
        for (Line& l : lines) {
            double t = 0;
            for (const std::string& c : l.commands) t += bench::TimeCommand(c, 1);
            l.times.push_back(t);
        }
    }
    std::printf("ovs-jet diff on %zu-row tables (B: %zu changed, %zu removed, %zu added), %zu runs each\n",
                rows, rows / 100, rows / 200, rows / 200, repeat);
    std::printf("%-30s %12s %12s\n", "command", "best [ms]", "median [ms]");
    for (const Line& l : lines) {
        bench::Stats s = bench::Summarize(l.times);
        std::printf("%-30s %12.1f %12.1f\n", l.what, s.best * 1e3, s.median * 1e3);
    }
    double exports = bench::Summarize(lines[0].times).median;
    std::printf("ratio diff (text) / two JSON exports (median): %.2f\n",
                bench::Summarize(lines[2].times).median / exports);
    std::printf("ratio diff --json / two JSON exports (median): %.2f\n",
                bench::Summarize(lines[3].times).median / exports);
    return 0;
}
