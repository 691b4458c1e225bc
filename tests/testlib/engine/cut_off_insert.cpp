#include "testlib/engine/cut_off_insert.h"

#include <filesystem>

#include "testlib/engine/cut_off_file_system.h"

namespace testlib {

namespace {

// Whether the file holds more rows than one of the table's complete indexes has entries.
bool IndexShort(const std::string& path, const std::string& table) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    if (!db.ok()) return false;
    auto t = (*db)->Table(table);
    if (!t.ok()) return false;
    auto rows = (*db)->CountRows(**t);
    if (!rows.ok()) return false;
    for (const jet::schema::RealIndexDef& index : (*t)->real_indexes) {
        if (index.ignore_nulls()) continue;
        auto entries = (*db)->CountIndexEntries(**t, index);
        if (entries.ok() && *entries < *rows) return true;
    }
    return false;
}

}  // namespace

bool LeaveCutOffInsert(const std::string& host_file, const std::string& table, const jet::Row& row,
                       std::string* why) {
    namespace fs = std::filesystem;
    const std::string trial = host_file + ".cut";
    for (int cut = 1; cut < 64; ++cut) {
        std::error_code ec;
        fs::remove(trial, ec);  // copy_file's overwrite is broken in mingw's libstdc++ 12
        fs::copy_file(host_file, trial, ec);
        if (ec) {
            *why = "cannot copy " + host_file + ": " + ec.message();
            return false;
        }
        bool finished = false;
        {
            CutOffFileSystem cut_off(cut);
            auto db = jet::DatabaseFile::Open(cut_off, trial, true);
            if (!db.ok()) {
                *why = db.status().ToString();
                return false;
            }
            auto t = (*db)->Table(table);
            if (!t.ok()) {
                *why = t.status().ToString();
                return false;
            }
            finished = (*db)->InsertRow(**t, row).ok();
        }
        if (finished) break;  // every cut before this one stopped earlier or later
        if (IndexShort(trial, table)) {
            fs::rename(trial, host_file, ec);
            if (!ec) return true;
            *why = ec.message();
            return false;
        }
    }
    fs::remove(trial);
    *why = "no cut of the insert left the row without its index entries";
    return false;
}

}  // namespace testlib
