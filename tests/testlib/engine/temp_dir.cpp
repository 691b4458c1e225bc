#include "testlib/engine/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "testlib/engine/test_paths.h"

namespace testlib {

TempDir::TempDir() {
    namespace fs = std::filesystem;
    fs::path base = fs::path(BinaryDir()) / "tmp";
    fs::create_directories(base);
    // create_directory reports whether it made the folder, so two tests (or processes) never share one.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("t-" + std::to_string(random() % 1000000000u));
        if (fs::create_directory(candidate)) {
            // Forward slashes on every platform: test texts that contain the path need no escaping.
            path_ = candidate.generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot make a fresh folder under " + base.string());
}

TempDir::~TempDir() {
    if (std::getenv("OVS_KEEP_TEST_FILES") != nullptr) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

}  // namespace testlib
