// tests/testlib/ovs_jet_tool.h
// Runs the inspection tool as a user does (a process, stdout and stderr apart) and makes the small
// databases its tests look at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"
#include "testlib/file_contents.h"
#include "testlib/run_process.h"
#include "testlib/temp_dir.h"
#include "testlib/test_paths.h"

namespace ovs_jet_test {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Words of `args` as a POSIX shell splits them, for the one quoting the tests use: blanks separate,
// '...' keeps blanks and backslashes as they are.
inline std::vector<std::string> ShellWords(const std::string& args) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (char c : args) {
        if (quoted) {
            if (c == '\'') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '\'') {
            quoted = in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

// `args` are split as a shell would (quote paths with Quoted), but no shell runs: the same words
// reach the tool on Linux and on Windows. What it printed is also left in stdout.txt and stderr.txt.
inline Outcome RunTool(const std::string& args, const testlib::TempDir& dir) {
    testlib::ProcessResult r = testlib::RunProcess(testlib::BuiltProgram("ovs-jet"), ShellWords(args));
    testlib::WriteText(dir.File("stdout.txt"), r.out);
    testlib::WriteText(dir.File("stderr.txt"), r.err);
    return Outcome{r.exit_code, r.out, r.err};
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct TableFixture {
    jet::schema::TableDefinition def;
    std::vector<jet::Row> rows;
};

// A new database at `path` with these tables and rows (values as given, AutoNumbers included).
inline void MakeDatabase(const std::string& path, const std::vector<TableFixture>& tables) {
    auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    for (const TableFixture& table : tables) {
        ASSERT_TRUE((*db)->CreateTable(table.def).ok());
        auto t = (*db)->Table(table.def.name);
        ASSERT_TRUE(t.ok());
        for (const jet::Row& row : table.rows) {
            auto id = (*db)->InsertRow(**t, row);
            ASSERT_TRUE(id.ok()) << id.status().ToString();
        }
    }
}

}  // namespace ovs_jet_test
