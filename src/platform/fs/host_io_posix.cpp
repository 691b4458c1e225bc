#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/fs/commit_seam.h"
#include "platform/fs/host_io.h"
#include "platform/fs/staged_writes.h"

namespace platform::fs {

std::string ReadHostFile(const std::string& host, const std::string& windows_path) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error::FromErrno(errno, windows_path);
    // Read straight into the result, sized by the file; a file that grows meanwhile is read on.
    struct stat st;
    size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    std::string bytes;
    size_t done = 0;
    for (;;) {
        // One byte beyond the size the file had, so that its end is seen by the first read past it.
        if (done == bytes.size()) bytes.resize(std::max({done * 2, expected + 1, size_t{4096}}));
        ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            throw Error::FromErrno(err, windows_path);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    bytes.resize(done);
    return bytes;
}

namespace {

// Writes the new file `target` in a staging folder where it stands. True when it was written; false,
// with nothing done, when the name is taken (then it is replaced as any other file is).
template <class Fill>
bool WriteNewStaged(const std::string& target, mode_t mode, const std::string& windows_path,
                    const std::string& attributes_from, Fill fill) {
    // Made with its mode where the umask leaves that mode whole; else it gets it once written.
    const bool made_with_mode = (mode & ~static_cast<mode_t>(0777)) == 0 && (mode & CurrentUmask()) == 0;
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, made_with_mode ? mode : 0600);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        if (errno == ENOENT || errno == ENOTDIR) throw Error::PathNotFound(windows_path);
        throw Error::FromErrno(errno, windows_path);
    }
    // A part written is removed: the name did not exist before.
    auto fail = [&](int err) {
        close(fd);
        unlink(target.c_str());
        throw Error::FromErrno(err, windows_path);
    };
    if (int err = fill(fd)) fail(err);
    if (!made_with_mode && fchmod(fd, mode) != 0) fail(errno);
    if (close(fd) != 0) {
        int err = errno;
        unlink(target.c_str());
        throw Error::FromErrno(err, windows_path);
    }
    if (!attributes_from.empty()) CopyExtendedAttributes(attributes_from, target);
    return true;
}

// Replaces `host` by what `fill` writes into the open temporary file (it returns 0 or an errno).
template <class Fill>
void ReplaceAtomically(const std::string& host, mode_t mode, const std::string& windows_path,
                       const std::string& attributes_from, Fill fill) {
    // A staged file is synced with its whole folder before the move-in (staged_writes.h).
    const bool staged = IsStagedPath(host);
    if (staged && WriteNewStaged(host, mode, windows_path, attributes_from, fill)) return;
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
    // flush per file makes copying a project of hundreds of forms many times slower than cp. A file
    // in a staging folder (also one a link there leads to) is synced when the folder is.
    struct stat existing;
    bool replacing = lstat(target.c_str(), &existing) == 0;
    const bool sync = replacing && !IsStagedPath(target.string());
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
    if (sync && fsync(fd) != 0) fail(errno);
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
#ifdef __linux__
        // The kernel copies (or shares the blocks where the file system can); where it cannot copy
        // between these two files at all, the bytes go through a buffer.
        bool copied_some = false;
        for (;;) {
            ssize_t n = copy_file_range(in, nullptr, fd, nullptr, size_t{1} << 30, 0);
            if (n > 0) {
                copied_some = true;
                continue;
            }
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (copied_some || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
                                errno != EPERM))
                return errno;
            break;
        }
#endif
        constexpr size_t kBuffer = size_t{1} << 20;
        std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBuffer);
        for (;;) {
            ssize_t n = read(in, buffer.get(), kBuffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            if (int err = WriteAll(fd, buffer.get(), static_cast<size_t>(n))) return err;
        }
    });
}

namespace {
// Threads besides the caller's that wait for syncs, once there are this many files per thread. The
// threads mostly wait for the disk; more waits at a time let one flush of the file system's journal
// serve more files.
constexpr size_t kSyncHelpers = 7;
constexpr size_t kFilesPerHelper = 16;
// Files held open between the start of their write-back and the wait for it, at most.
constexpr size_t kSyncBatch = 256;
}  // namespace

void SyncHostFiles(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    // Every file's write-back is started before the first is waited for (in batches, so that a large
    // project never holds too many files open), and the waits overlap: a few threads each take the
    // next file, so the disk's flushes serve several files at once. What failed is reported in the
    // files' order once all are done.
    std::vector<int> errors(files.size(), 0);
    std::vector<int> open_files(std::min(files.size(), kSyncBatch), -1);
    size_t batch_start = 0, batch_end = 0;
    auto in_parallel = [&](auto&& each) {
        std::atomic<size_t> next{batch_start};
        auto work = [&] {
            for (size_t i = next++; i < batch_end; i = next++) each(i);
        };
        std::vector<std::thread> helpers;
        const size_t count = batch_end - batch_start;
        for (size_t n = 0; n < std::min(kSyncHelpers, count / kFilesPerHelper); ++n) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer helpers, or none: the work is the same
            }
        }
        work();
        for (std::thread& helper : helpers) helper.join();
    };
    for (batch_start = 0; batch_start < files.size(); batch_start = batch_end) {
        batch_end = std::min(files.size(), batch_start + kSyncBatch);
        in_parallel([&](size_t i) {
            int& fd = open_files[i - batch_start];
            fd = open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                errors[i] = errno;
                return;
            }
#ifdef __linux__
            (void)sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        });
        in_parallel([&](size_t i) {
            int& fd = open_files[i - batch_start];
            if (fd < 0) return;
            errors[i] = fsync(fd) == 0 ? 0 : errno;
            close(fd);
            fd = -1;
        });
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (errors[i] != 0) throw Error::FromErrno(errors[i], files[i]);
        NoteSynced(files[i]);
    }
    for (const std::string& folder : folders) {
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw Error::FromErrno(errno, folder);
        int err = fsync(fd) == 0 ? 0 : errno;
        close(fd);
        // EINVAL: a file system that cannot sync a folder keeps its entries another way.
        if (err != 0 && err != EINVAL) throw Error::FromErrno(err, folder);
        NoteSynced(folder);
    }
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
