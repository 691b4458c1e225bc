#include "testlib/engine/immutable_path.h"

namespace testlib {

// Windows refuses writes through the file's access control list, which Wine, where these tests run,
// does not enforce; a handle that shares nothing still lets attributes change. So nothing is held,
// and the tests that need it skip.
ImmutablePath::ImmutablePath(std::string host_path) : path_(std::move(host_path)) {}

ImmutablePath::~ImmutablePath() = default;

}  // namespace testlib
