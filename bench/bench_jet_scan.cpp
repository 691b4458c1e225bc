// Full table scan: the engine against mdb-export (mdbtools) on the same file, side by side in one run.
//
//   bench_jet_scan [FILE TABLE] [--rows N] [--repeat R]
//
// Without FILE, a table of N rows (default 100000) shaped like the project database's text table is
// generated with the engine's writer into <build>/bench-data (kept for later runs); when the writer
// cannot create files, the largest table of the jet-corpus is used. Each side runs R times (default
// 5); the table reports the best and the median wall time and the ratio mdb-export / engine.
#include <sys/wait.h>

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
using Clock = std::chrono::steady_clock;

struct Target {
    std::string file;
    std::string table;
    size_t rows = 0;
};

// A generated TidxTexts-like table: ID (AutoNumber, primary key), ParentID, Type, Name, Text.
jet::Status Generate(const std::string& path, size_t rows) {
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path);
    if (!db.ok()) return db.status();
    using jet::ColumnType;
    JET_RETURN_IF_ERROR((*db)->CreateTable(testlib::NewTable("TidxTexts")
                                               .AutoId("ID")
                                               .Column("ParentID", ColumnType::kLong, 4)
                                               .Column("Type", ColumnType::kInteger, 2)
                                               .Column("Name", ColumnType::kText, 200)
                                               .Column("Text", ColumnType::kText, 510)
                                               .def()));
    auto table = (*db)->Table("TidxTexts");
    if (!table.ok()) return table.status();
    for (size_t i = 0; i < rows; ++i) {
        JET_ASSIGN_OR_RETURN(int32_t id, (*db)->NextAutoNumber(**table));
        jet::Row row = {jet::Value::Long(id), jet::Value::Long(static_cast<int32_t>(i / 50)),
                        jet::Value::Integer(static_cast<int16_t>(i % 3 - 1)),
                        jet::Value::Text("Text_" + std::to_string(i)),
                        jet::Value::Text("Meldung " + std::to_string(i) +
                                         ": Pumpe \xC3\xBC"
                                         "berlastet, Anlage " +
                                         std::to_string(i % 97))};
        auto inserted = (*db)->InsertRow(**table, row);
        if (!inserted.ok()) return inserted.status();
    }
    return jet::Status::OK();
}

// The corpus table with the most rows.
bool LargestCorpusTable(Target* out) {
    fs::path corpus = fs::path(OVS_SOURCE_DIR).parent_path() / "shared" / "jet-corpus";
    if (!fs::is_directory(corpus)) return false;
    for (const auto& e : fs::directory_iterator(corpus)) {
        if (e.path().extension() != ".mdb") continue;
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), e.path().string(), false);
        if (!db.ok()) continue;
        for (const jet::CatalogEntry& c : (*db)->Catalog()) {
            if (c.type != 1 || c.system) continue;
            auto t = (*db)->Table(c.name);
            if (!t.ok()) continue;
            size_t n = 0;
            if (!(*db)->ScanRows(**t, [&n](jet::RowId, const jet::Row&) { return ++n, true; }).ok()) continue;
            if (n > out->rows) *out = Target{e.path().string(), c.name, n};
        }
    }
    return out->rows > 0;
}

size_t text_bytes_seen = 0;  // printed, so the value loop cannot be optimised away

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One full scan by the engine: open, read the definition, decode every value of every row.
double EngineScan(const Target& t, size_t* rows_seen) {
    auto start = Clock::now();
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), t.file, false);
    if (!db.ok()) {
        std::cerr << db.status().ToString() << "\n";
        std::exit(1);
    }
    auto table = (*db)->Table(t.table);
    size_t n = 0, bytes = 0;
    jet::Status s = (*db)->ScanRows(**table, [&](jet::RowId, const jet::Row& row) {
        ++n;
        for (const jet::Value& v : row) bytes += v.kind() == jet::Value::Kind::kText ? v.text().size() : 8;
        return true;
    });
    if (!s.ok()) {
        std::cerr << s.ToString() << "\n";
        std::exit(1);
    }
    *rows_seen = n;
    text_bytes_seen = bytes;
    return Seconds(Clock::now() - start);
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int main(int argc, char** argv) {
    Target target;
    size_t want_rows = 100000, repeat = 5;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rows" && i + 1 < argc) {
            want_rows = std::stoul(argv[++i]);
        } else if (a == "--repeat" && i + 1 < argc) {
            repeat = std::max<size_t>(1, std::stoul(argv[++i]));
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() == 2) {
        target.file = positional[0];
        target.table = positional[1];
    } else {
        fs::path dir = fs::path(OVS_BINARY_DIR) / "bench-data";
        fs::create_directories(dir);
        fs::path file = dir / ("jet_scan_" + std::to_string(want_rows) + ".mdb");
        if (!fs::exists(file)) {
            std::cerr << "generating " << want_rows << " rows into " << file << " ...\n";
            jet::Status s = Generate(file.string() + ".tmp", want_rows);
            if (s.ok()) {
                fs::rename(file.string() + ".tmp", file);
            } else {
                std::error_code ec;
                fs::remove(file.string() + ".tmp", ec);
                std::cerr << "cannot generate (" << s.ToString() << "); using the largest corpus table\n";
            }
        }
        if (fs::exists(file)) {
            target.file = file.string();
            target.table = "TidxTexts";
        } else if (!LargestCorpusTable(&target)) {
            std::cerr << "no table to scan: give FILE TABLE\n";
            return 2;
        }
    }

    size_t rows = 0;
    EngineScan(target, &rows);  // warm the page cache for both sides
    // The inspection tool as a process, like mdb-export: start, open, scan, write JSON.
    std::string tool = std::string(OVS_BINARY_DIR) + "/src/ovs-jet";
    bool have_tool = fs::exists(tool);
    std::vector<double> engine, mdb, exported;
    for (size_t r = 0; r < repeat; ++r) {
        engine.push_back(EngineScan(target, &rows));
        mdb.push_back(bench::TimeCommand("mdb-export " + Quote(target.file) + " " + Quote(target.table) +
                                         " > /dev/null"));
        if (have_tool) {
            exported.push_back(bench::TimeCommand(Quote(tool) + " export " + Quote(target.file) +
                                                  " --table " + Quote(target.table) + " > /dev/null"));
        }
    }
    bench::Stats e = bench::Summarize(engine), m = bench::Summarize(mdb);
    std::printf("full scan of %s in %s: %zu rows, %zu runs each\n", target.table.c_str(), target.file.c_str(),
                rows, repeat);
    std::printf("(%zu bytes of values decoded per scan)\n", text_bytes_seen);
    std::printf("%-28s %12s %12s %14s\n", "reader", "best [ms]", "median [ms]", "rows/s (best)");
    std::printf("%-28s %12.2f %12.2f %14.0f\n", "engine ScanRows", e.best * 1e3, e.median * 1e3,
                rows / e.best);
    std::printf("%-28s %12.2f %12.2f %14.0f\n", "mdb-export (mdbtools)", m.best * 1e3, m.median * 1e3,
                rows / m.best);
    if (have_tool) {
        bench::Stats x = bench::Summarize(exported);
        std::printf("%-28s %12.2f %12.2f %14.0f\n", "ovs-jet export (JSON)", x.best * 1e3, x.median * 1e3,
                    rows / x.best);
        std::printf("ratio mdb-export / ovs-jet export (median): %.2f\n", m.median / x.median);
    }
    std::printf("ratio mdb-export / engine scan (median): %.2f\n", m.median / e.median);
    return 0;
}
