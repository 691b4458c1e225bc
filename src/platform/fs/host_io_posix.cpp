#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/error.h"
#include "platform/fs/host_io.h"

namespace platform::fs {

std::string ReadHostFile(const std::string& host, const std::string& windows_path) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error::FromErrno(errno, windows_path);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            throw Error::FromErrno(err, windows_path);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

namespace {

// Replaces `host` by what `fill` writes into the open temporary file (it returns 0 or an errno).
template <class Fill>
void ReplaceAtomically(const std::string& host, mode_t mode, const std::string& windows_path,
                       const std::string& attributes_from, Fill fill) {
    // A link is written through, not replaced by a plain file.
    std::filesystem::path target(host);
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
        if (!ec) target = real;
    }
    std::string dir = target.parent_path().string();
    if (dir.empty()) dir = ".";
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Error::PathNotFound(windows_path);
    // Only a file that already holds something needs the sync before the rename: without it a power
    // failure could leave the old name pointing at no data. A new file has nothing to lose, and a
    // flush per file makes copying a project of hundreds of forms many times slower than cp.
    struct stat existing;
    bool replacing = lstat(target.c_str(), &existing) == 0;
    // Named after this process, so that a later run can tell a killed writer's leftover from a live
    // writer's file (leftovers.h).
    std::string temp =
        dir + "/." + target.filename().string() + ".ovs-" + std::to_string(getpid()) + "-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) throw Error::FromErrno(errno, windows_path);
    auto fail = [&](int err) {
        close(fd);
        unlink(temp.c_str());
        throw Error::FromErrno(err, windows_path);
    };
    if (int err = fill(fd)) fail(err);
    if (fchmod(fd, mode) != 0) fail(errno);
    if (replacing && fsync(fd) != 0) fail(errno);
    if (close(fd) != 0) {
        int err = errno;
        unlink(temp.c_str());
        throw Error::FromErrno(err, windows_path);
    }
    if (!attributes_from.empty()) CopyExtendedAttributes(attributes_from, temp);
    if (rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        throw Error::FromErrno(err, windows_path);
    }
}

// Writes all of `data`; 0 or the errno of the failed write.
int WriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

void WriteHostFileAtomic(const std::string& host, const std::string& bytes, mode_t mode,
                         const std::string& windows_path, const std::string& attributes_from) {
    ReplaceAtomically(host, mode, windows_path, attributes_from,
                      [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

void WriteHostFileAtomicFrom(const std::string& host, const std::function<void(const ByteSink&)>& produce,
                             mode_t mode, const std::string& windows_path,
                             const std::string& attributes_from) {
    std::exception_ptr thrown;
    try {
        ReplaceAtomically(host, mode, windows_path, attributes_from, [&](int fd) {
            return WriteInPieces(
                produce, [&](const char* data, size_t size) { return WriteAll(fd, data, size); }, EIO,
                thrown);
        });
    } catch (...) {
        if (thrown) std::rethrow_exception(thrown);
        throw;
    }
}

void CopyHostFileAtomic(const std::string& from, const std::string& to, mode_t mode,
                        const std::string& windows_from, const std::string& windows_to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw Error::FromErrno(errno, windows_from);
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{in};
    ReplaceAtomically(to, mode, windows_to, from, [&](int fd) {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            ssize_t n = read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            if (int err = WriteAll(fd, buffer.data(), static_cast<size_t>(n))) return err;
        }
    });
}

int32_t ReadAttributeBits(const std::string& host) {
    char value[32];
    ssize_t n = getxattr(host.c_str(), kAttributeXattr, value, sizeof value - 1);
    if (n <= 0) return 0;
    value[n] = '\0';
    char* end = nullptr;
    long bits = std::strtol(value, &end, 10);
    return end == value ? 0 : static_cast<int32_t>(bits);
}

void WriteAttributeBits(const std::string& host, int32_t bits) {
    if (bits == 0) {
        removexattr(host.c_str(), kAttributeXattr);
        return;
    }
    std::string value = std::to_string(bits);
    // ENOTSUP (a host file system without user attributes) loses the bits, as a FAT stick loses
    // permissions: the files themselves are fine.
    setxattr(host.c_str(), kAttributeXattr, value.data(), value.size(), 0);
}

void CopyExtendedAttributes(const std::string& from_host, const std::string& to_host) {
    WriteAttributeBits(to_host, ReadAttributeBits(from_host));
}

mode_t CurrentUmask() {
    // umask can only be read by setting it; do it once, under a lock, at first use.
    static std::once_flag once;
    static mode_t mask = 022;
    std::call_once(once, [] {
        mask = umask(022);
        umask(mask);
    });
    return mask;
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

// Signal 0 only asks: EPERM means the process is there but belongs to someone else.
bool ProcessRunning(int pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace platform::fs
