// testlib/engine/immutable_path.h
// Holds a host file or folder so that nothing can be created in, removed from or written to it, for
// the tests of what a refused write does. Linux: the immutable flag (even root is refused). Windows
// would need a denying access control list, which Wine does not enforce: there on() is always false.
// on() is false when the host does not allow it; the caller then skips.
#pragma once

#include <string>

namespace testlib {

class ImmutablePath {
 public:
    explicit ImmutablePath(std::string host_path);
    ~ImmutablePath();
    ImmutablePath(const ImmutablePath&) = delete;
    ImmutablePath& operator=(const ImmutablePath&) = delete;
    bool on() const { return on_; }

 private:
    std::string path_;
    bool on_ = false;
};

}  // namespace testlib
