/*
 * Takes the source and build roots from compile-time macros and derives the other test locations
 * from them. The corpus and the comparison script can be overridden by environment variables, and
 * an empty one counts as unset.
 */
#include "testlib/engine/test_paths.h"

#include <cstdlib>
#include <filesystem>

namespace testlib {

std::string SourceDir() { return OVS_SOURCE_DIR; }
std::string BinaryDir() { return OVS_BINARY_DIR; }

static std::string SharedDir() {
    std::filesystem::path shared = std::filesystem::path(SourceDir()).parent_path() / "shared";
    return std::filesystem::is_directory(shared) ? shared.string() : std::string();
}

std::string CorpusDir() {
    // An override is returned unchecked, while the default below must be an existing directory.
    if (const char* env = std::getenv("OVS_JET_CORPUS"); env != nullptr && *env != '\0') return env;
    std::string shared = SharedDir();
    if (shared.empty()) return {};
    std::string corpus = shared + "/jet-corpus";
    return std::filesystem::is_directory(corpus) ? corpus : std::string();
}

std::string JetdumpCompare() {
    if (const char* env = std::getenv("OVS_JETDUMP_COMPARE"); env != nullptr && *env != '\0') {
        return std::filesystem::exists(env) ? std::string(env) : std::string();
    }
    std::string shared = SharedDir();
    std::string tool = shared + "/tools/jetdump-compare";
    // Without a shared folder the tool path would start at the file system root, as
    // /tools/jetdump-compare, so emptiness is tested first.
    return (!shared.empty() && std::filesystem::exists(tool)) ? tool : std::string();
}

std::string ArtifactDir() {
    std::filesystem::path dir = std::filesystem::path(BinaryDir()) / "test-artifacts";
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace testlib
