/*
 * Creates a uniquely named directory under the binary directory's tmp folder and removes it with
 * its contents on destruction, unless OVS_KEEP_TEST_FILES is set. Failing to create it throws;
 * filesystem errors during removal are ignored.
 */
#include "testlib/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testlib/test_paths.h"

namespace testlib {

TempDir::TempDir() {
    namespace fs = std::filesystem;
    fs::path base = fs::path(BinaryDir()) / "tmp";
    fs::create_directories(base);
    std::string pattern = (base / "t-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed under " + base.string());
    path_ = pattern;
}

TempDir::~TempDir() {
    if (std::getenv("OVS_KEEP_TEST_FILES") != nullptr) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

}  // namespace testlib
