// testlib/engine/test_paths.h
// Where the tests find the source tree, the build tree and the shared Access-made corpus.
#pragma once

#include <string>

namespace testlib {

std::string SourceDir();
std::string BinaryDir();
// The jet-corpus folder (../shared/jet-corpus beside the clone, or OVS_JET_CORPUS), "" when absent.
std::string CorpusDir();
// The comparison script for canonical dumps (../shared/tools/jetdump-compare beside the clone, or
// OVS_JETDUMP_COMPARE), "" when absent.
std::string JetdumpCompare();
// Where tests keep artifacts such as screenshots: <build>/test-artifacts (created on demand).
std::string ArtifactDir();

}  // namespace testlib
