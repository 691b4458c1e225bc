#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "testlib/engine/immutable_path.h"

namespace testlib {

namespace {

bool SetImmutable(const std::string& host_path, bool on) {
    int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

}  // namespace

ImmutablePath::ImmutablePath(std::string host_path)
    : path_(std::move(host_path)), on_(SetImmutable(path_, true)) {}

ImmutablePath::~ImmutablePath() {
    if (on_) SetImmutable(path_, false);
}

}  // namespace testlib
