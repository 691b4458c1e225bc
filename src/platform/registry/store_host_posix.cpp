// The file store over POSIX calls: flock for the lock, the permission bits kept across a rewrite.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/error.h"
#include "platform/fs/host_io.h"
#include "platform/registry/store_host.h"

namespace platform::registry {

std::string ReadStore(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        throw Error::FromErrno(errno, path);
    }
    return fs::ReadHostFile(path, path);
}

void ReplaceStore(const std::string& path, const std::string& bytes) {
    struct stat st;
    mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~fs::CurrentUmask());
    fs::WriteHostFileAtomic(path, bytes, mode, path);
}

StoreLock::StoreLock(const std::string& store) {
    std::string lock = store + ".lock";
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw Error::FromErrno(errno, lock);
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            int err = errno;
            close(fd);
            throw Error::FromErrno(err, lock);
        }
    }
    handle_ = fd;
}

std::unique_ptr<StoreLock> StoreLock::TryLock(const std::string& store) {
    std::string lock = store + ".lock";
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw Error::FromErrno(errno, lock);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return nullptr;
        throw Error::FromErrno(err, lock);
    }
    return std::unique_ptr<StoreLock>(new StoreLock(static_cast<intptr_t>(fd)));
}

StoreLock::~StoreLock() {
    int fd = static_cast<int>(handle_);
    flock(fd, LOCK_UN);
    close(fd);
}

std::string HostDefaultStorePath() {
    const char* home = std::getenv("HOME");
    std::string dir;
    if (home != nullptr && *home != '\0') {
        dir = home;
    } else if (const passwd* pw = getpwuid(getuid())) {
        dir = pw->pw_dir;
    } else {
        dir = "/tmp";
    }
    return dir + "/.config/ovs/registry.reg";
}

std::optional<std::string> ReadSystemValue(int32_t, const std::string&, const std::string&) {
    throw Error::InvalidArgument("there is no system registry on this platform; name a store file");
}

void WriteSystemValue(int32_t, const std::string&, const std::string&, const std::string&,
                      const std::string&) {
    throw Error::InvalidArgument("there is no system registry on this platform; name a store file");
}

void WriteSystemValues(int32_t, const std::string&, const std::string&,
                       const std::vector<std::pair<std::string, std::string>>&) {
    throw Error::InvalidArgument("there is no system registry on this platform; name a store file");
}

bool SystemKeyExists(int32_t, const std::string&) {
    throw Error::InvalidArgument("there is no system registry on this platform; name a store file");
}

void RestoreSystemValues(int32_t, const std::string&, const std::string&,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>&, bool) {
    throw Error::InvalidArgument("there is no system registry on this platform; name a store file");
}

bool SystemKeyWritable(int32_t, const std::string&) {
    throw Error::InvalidArgument("there is no system registry on this platform; name a store file");
}

}  // namespace platform::registry
