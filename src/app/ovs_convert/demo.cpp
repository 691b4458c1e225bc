// app/ovs_convert/demo.cpp
// ovs-convert demo [DIR]: a fresh demo pair in DIR, converted headless, and where the result is.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/ovs_convert/demo_pair.h"
#include "app/ovs_convert/run.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/registry/settings_registry.h"

namespace ovs_convert {
namespace {

constexpr const char* kMarker = ".ovs-demo";

// The demo rebuilds only a directory it made itself, so it never removes anyone's files.
bool PrepareWorkDir(const std::string& dir, std::string& error) {
    namespace sfs = std::filesystem;
    std::error_code ec;
    if (sfs::exists(dir, ec)) {
        bool empty =
            sfs::is_directory(dir, ec) && sfs::directory_iterator(dir, ec) == sfs::directory_iterator();
        if (!empty && !sfs::exists(sfs::path(dir) / kMarker, ec)) {
            error = dir + " exists and was not made by the demo; give another directory";
            return false;
        }
        sfs::remove_all(sfs::path(dir) / "c", ec);
        sfs::remove(sfs::path(dir) / "registry.reg", ec);
    }
    sfs::create_directories(sfs::path(dir) / "c", ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    std::ofstream(sfs::path(dir) / kMarker) << "made by ovs-convert demo\n";
    return true;
}

}  // namespace

int RunDemo(const Options& options) {
    std::string dir = std::filesystem::absolute(options.demo_dir).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string error;
    if (!PrepareWorkDir(dir, error)) {
        std::fprintf(stderr, "ovs-convert demo: %s\n", error.c_str());
        return 2;
    }
    Options run = options;
    run.mode = Options::Mode::kBatch;
    run.registry = demo::RegistryFile(dir);
    run.drives = {{'C', demo::DriveDir(dir)}};
    run.client = demo::kClient;
    run.server = demo::kServer;
    run.single_name = demo::kSingle;
    run.single_path = demo::kSinglePath;
    run.keep_client = true;
    run.yes = true;
    ApplyEnvironment(run);
    bool built = false;
    try {
        built = demo::BuildPair(dir, error);
    } catch (const platform::Error& e) {
        error = std::to_string(e.number()) + " " + e.description();
    }
    if (!built) {
        std::fprintf(stderr, "ovs-convert demo: building the demo pair failed: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "Demo pair in %s (drive C: = %s, registry %s)\n", dir.c_str(),
                 demo::DriveDir(dir).c_str(), demo::RegistryFile(dir).c_str());
    std::fprintf(stderr, "Converting %s + %s into %s at %s\n", demo::kClient, demo::kServer, demo::kSingle,
                 demo::kSinglePath);
    std::fflush(stderr);
    // The summary goes before the result line, which stays the last line on stdout.
    std::string host = platform::fs::FileSystem::Instance().ToHost(demo::kSinglePath).value_or("");
    std::printf("Single project directory: %s\n", host.c_str());
    std::printf("Registry: %s\n", demo::RegistryFile(dir).c_str());
    std::fflush(stdout);
    return RunBatch(run);
}

}  // namespace ovs_convert
