// The Access-made corpus read by the inspection tool and compared with the dumps an independent
// reader made of the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "testlib/temp_dir.h"
#include "testlib/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command line and returns its exit status and standard output.
int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output->append(buf, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Also: the Access-made files pass our consistency check.
TEST(CorpusTest, ExportAgreesWithTheIndependentDumps) {
    std::string corpus = testlib::CorpusDir();
    std::string compare = testlib::JetdumpCompare();
    if (corpus.empty() || compare.empty()) GTEST_SKIP() << "jet-corpus or jetdump-compare not present";
    std::string tool = testlib::BinaryDir() + "/src/ovs-jet";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    testlib::TempDir dir;
    int files = 0;
    for (const auto& e : fs::directory_iterator(corpus)) {
        if (e.path().extension() != ".mdb") continue;
        std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        std::string expected = corpus + "/" + name + ".expected.json";
        ASSERT_TRUE(fs::exists(expected));
        std::string actual = dir.File(name + ".json");
        std::string out;
        ASSERT_EQ(
            RunCommand(Quote(tool) + " export " + Quote(e.path().string()) + " > " + Quote(actual) + " 2>&1",
                       &out),
            0)
            << out;
        out.clear();
        EXPECT_EQ(RunCommand(Quote(compare) + " " + Quote(expected) + " " + Quote(actual) + " 2>&1", &out), 0)
            << out;
        out.clear();
        EXPECT_EQ(RunCommand(Quote(tool) + " check " + Quote(e.path().string()) + " 2>&1", &out), 0) << out;
        // With the system tables (odd column types, long binary values) the dump is still valid
        // JSON: the comparison script reads it (a dump it cannot read is exit status 2).
        std::string with_system = dir.File(name + ".system.json");
        out.clear();
        ASSERT_EQ(RunCommand(Quote(tool) + " export --system " + Quote(e.path().string()) + " > " +
                                 Quote(with_system) + " 2>&1",
                             &out),
                  0)
            << out;
        out.clear();
        EXPECT_EQ(
            RunCommand(Quote(compare) + " " + Quote(with_system) + " " + Quote(with_system) + " 2>&1", &out),
            0)
            << out;
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
