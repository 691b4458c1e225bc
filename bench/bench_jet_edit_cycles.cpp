// File size under repeated edits: a table of 200 texts with a Text index and a Memo column takes
// 1,000 cycles of changes (one row's name lengthened or shortened, its memo grown to a chain of
// pages, shrunk to one long-value row, or cleared; with --add, a new row too). Prints the file's size
// after every 100 cycles. Plain main: prints the figures, asserts nothing.
//   bench_jet_edit_cycles [cycles] [--add] [--dir DIR]     (default: 1000, DIR = the temp directory)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/engine/new_table.h"

int main(int argc, char** argv) {
    using jet::ColumnType;
    using jet::Value;
    int cycles = 1000;
    bool add = false;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--add") {
            add = true;
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            cycles = std::atoi(a.c_str());
        }
    }
    const std::string path = (dir / "bench_edit_cycles.ovs").string();
    std::filesystem::remove(path);
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
    if (!db->CreateTable(testlib::NewTable("TidxTexts")
                             .AutoId("ID")
                             .Column("Name", ColumnType::kText, 510)
                             .Column("Remark", ColumnType::kMemo)
                             .Index("Name", {1})
                             .def())
             .ok()) {
        std::fprintf(stderr, "cannot create the table\n");
        return 1;
    }
    const jet::schema::TableDefinition& t = *db->Table("TidxTexts").value();
    std::vector<jet::RowId> ids;
    for (int i = 0; i < 200; ++i) {
        ids.push_back(db->InsertRow(t, {Value(), Value::Text("Text " + std::to_string(i)), Value()}).value());
    }
    const auto start_size = std::filesystem::file_size(path);
    std::printf("cycles  file bytes  pages\n%6d  %10ju  %5ju\n", 0, static_cast<uintmax_t>(start_size),
                static_cast<uintmax_t>(start_size / 4096));
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (add) {
            ids.push_back(
                db->InsertRow(t, {Value(), Value::Text("Neu " + std::to_string(cycle)), Value()}).value());
        }
        const jet::RowId id = ids[next() % ids.size()];
        jet::Row row = db->ReadRow(t, id).value();
        row[1] = Value::Text("Text " + std::to_string(cycle) + std::string(next() % 200, 'x'));
        switch (next() % 3) {
            case 0:
                row[2] = Value::Text(std::string(5000 + next() % 8000, 'c'));
                break;  // a chain
            case 1:
                row[2] = Value::Text(std::string(100 + next() % 2000, 's'));
                break;  // one row
            default:
                row[2] = Value();
                break;
        }
        if (!db->UpdateRow(t, id, row).ok()) {
            std::fprintf(stderr, "update failed in cycle %d\n", cycle);
            return 1;
        }
        if (cycle % 100 == 0) {
            const auto size = std::filesystem::file_size(path);
            std::printf("%6d  %10ju  %5ju\n", cycle, static_cast<uintmax_t>(size),
                        static_cast<uintmax_t>(size / 4096));
        }
    }
    const std::vector<std::string> problems = db->Check();
    std::printf("check: %zu problem(s)\n", problems.size());
    for (const std::string& p : problems) std::printf("  %s\n", p.c_str());
    return 0;
}
