// tests/testlib/ovs_jet_tool.h
// Runs the inspection tool as a user does (a process, stdout and stderr apart) and makes the small
// databases its tests look at.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/file_contents.h"
#include "testlib/temp_dir.h"
#include "testlib/test_paths.h"

namespace ovs_jet_test {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// `args` go to the shell as they are (quote paths with Quoted).
inline Outcome RunTool(const std::string& args, const testlib::TempDir& dir) {
    std::string tool = testlib::BinaryDir() + "/src/ovs-jet";
    std::string out_file = dir.File("stdout.txt"), err_file = dir.File("stderr.txt");
    int status = std::system((tool + " " + args + " > '" + out_file + "' 2> '" + err_file + "'").c_str());
    Outcome o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto out = testlib::ReadAll(out_file), err = testlib::ReadAll(err_file);
    o.out.assign(out.begin(), out.end());
    o.err.assign(err.begin(), err.end());
    return o;
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct TableSpec {
    jet::schema::TableDefinition def;
    std::vector<jet::Row> rows;
};

// A new database at `path` with these tables and rows (values as given, AutoNumbers included).
inline void MakeDatabase(const std::string& path, const std::vector<TableSpec>& tables) {
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    for (const TableSpec& spec : tables) {
        ASSERT_TRUE((*db)->CreateTable(spec.def).ok());
        auto t = (*db)->Table(spec.def.name);
        ASSERT_TRUE(t.ok());
        for (const jet::Row& row : spec.rows) {
            auto id = (*db)->InsertRow(**t, row);
            ASSERT_TRUE(id.ok()) << id.status().ToString();
        }
    }
}

}  // namespace ovs_jet_test
