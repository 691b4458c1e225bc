// The Access-made corpus read by the inspection tool and compared with the dumps an independent
// reader made of the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ovs_jet/command_line.h"
#include "testlib/run_process.h"
#include "testlib/temp_dir.h"
#include "testlib/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Runs the comparison script; what it printed goes into the message.
int RunCompare(const std::string& program, const std::vector<std::string>& args, std::string* message) {
    testlib::ProcessResult r = testlib::RunProcess(program, args);
    *message = r.out + r.err;
    return r.exit_code;
}

// Runs the tool's command line in process; its standard output goes to `out_file` when one is named,
// else into the message.
int RunTool(const std::vector<std::string>& args, std::string* message, const std::string& out_file = {}) {
    std::ostringstream out, err;
    const int status = ovs_jet::RunCommandLine(args, out, err);
    if (out_file.empty()) {
        *message = out.str() + err.str();
    } else {
        std::ofstream(out_file, std::ios::binary) << out.str();
        *message = err.str();
    }
    return status;
}

// Also: the Access-made files pass our consistency check.
TEST(CorpusTest, ExportAgreesWithTheIndependentDumps) {
    std::string corpus = testlib::CorpusDir();
    std::string compare = testlib::JetdumpCompare();
    if (corpus.empty()) GTEST_SKIP() << "jet-corpus not present";
    if (compare.empty()) GTEST_SKIP() << "tools/jetdump-compare not present";
    // Where the comparison script cannot run, the exports are still made and checked here; the build's
    // test script compares them with the Linux exports byte for byte.
    const bool compare_here = testlib::CanRunHostScripts();
    if (!compare_here)
        std::cout << "[ NOTE     ] dumps not compared here: the comparison script cannot run\n";
    testlib::TempDir dir;
    int files = 0;
    for (const auto& e : fs::directory_iterator(corpus)) {
        if (e.path().extension() != ".mdb") continue;
        std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        std::string expected = corpus + "/" + name + ".expected.json";
        ASSERT_TRUE(fs::exists(expected));
        std::string actual = dir.File(name + ".json");
        const std::string file = e.path().string();
        std::string out;
        ASSERT_EQ(RunTool({"export", file}, &out, actual), 0) << out;
        if (compare_here) {
            EXPECT_EQ(RunCompare(compare, {expected, actual}, &out), 0) << out;
        }
        EXPECT_EQ(RunTool({"check", file}, &out), 0) << out;
        // With the system tables (odd column types, long binary values) the dump is still valid
        // JSON: the comparison script reads it (a dump it cannot read is exit status 2).
        std::string with_system = dir.File(name + ".system.json");
        ASSERT_EQ(RunTool({"export", "--system", file}, &out, with_system), 0) << out;
        if (compare_here) {
            EXPECT_EQ(RunCompare(compare, {with_system, with_system}, &out), 0) << out;
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
