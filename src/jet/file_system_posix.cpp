// The host file system over POSIX descriptors: positioned reads and writes, no buffering of our own
// (the page file caches pages).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "jet/file_system.h"

namespace jet {
namespace {

// For example, "cannot open", "a.mdb" and ENOENT give "cannot open a.mdb: No such file or
// directory".
std::string ErrnoText(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// Owns the descriptor from construction to destruction; the path is kept only for error texts.
// Offsets are passed with each call, so reads and writes never depend on a shared file position.
class PosixFile final : public RandomAccessFile {
 public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    // Closing does not force data to stable storage; a caller that needs that calls Sync first.
    ~PosixFile() override { ::close(fd_); }

    Result<uint64_t> Size() const override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return Status::IoError(ErrnoText("cannot stat", path_, errno));
        return static_cast<uint64_t>(st.st_size);
    }

    Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        size_t done = 0;
        // pread may return less than asked: if 1000 of 4096 bytes arrive, the next pass asks for
        // 3096 at offset + 1000. An empty span returns OK without a system call.
        while (done < out.size()) {
            ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                // A signal came before any byte was transferred, so `done` still holds and the
                // same range is asked for again.
                if (errno == EINTR) continue;
                return Status::IoError(ErrnoText("cannot read", path_, errno));
            }
            // Zero means end of file; without this exit the loop would never finish. The bytes
            // read before it are already in `out`.
            if (n == 0) {
                return Status::IoError("short read in " + path_ + " at offset " +
                                       std::to_string(offset + done));
            }
            done += static_cast<size_t>(n);
        }
        return Status::OK();
    }

    Status WriteAt(uint64_t offset, std::span<const uint8_t> data) override {
        size_t done = 0;
        // Continues after partial writes as ReadAt does. An error in a later pass leaves the
        // earlier bytes in the file.
        while (done < data.size()) {
            ssize_t n =
                ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return Status::IoError(ErrnoText("cannot write", path_, errno));
            }
            done += static_cast<size_t>(n);
        }
        return Status::OK();
    }

    Status Sync() override {
        if (::fsync(fd_) != 0) return Status::IoError(ErrnoText("cannot sync", path_, errno));
        return Status::OK();
    }

 private:
    int fd_;
    std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
    Result<std::unique_ptr<RandomAccessFile>> Open(const std::string& path, OpenMode mode) override {
        // Keeps the descriptor from leaking into programs this process executes.
        int flags = O_CLOEXEC;
        switch (mode) {
            case OpenMode::kReadOnly:
                flags |= O_RDONLY;
                break;
            case OpenMode::kReadWrite:
                flags |= O_RDWR;
                break;
            case OpenMode::kCreateNew:
                // O_EXCL with O_CREAT makes the existence test and the creation one step; an
                // existing file fails with EEXIST and ends as kCannotOpenFile.
                flags |= O_RDWR | O_CREAT | O_EXCL;
                break;
        }
        int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) {
            // Saved at once, since later library calls may change errno.
            int err = errno;
            // With kCreateNew, ENOENT points to a missing folder in the path, so it falls through
            // to kCannotOpenFile.
            if (err == ENOENT && mode != OpenMode::kCreateNew) {
                return Status::Error(ErrorNumber::kFileNotFound, path);
            }
            if (err == EACCES || err == EROFS || err == EPERM) {
                return Status::Error(mode == OpenMode::kReadOnly ? ErrorNumber::kPermissionDenied
                                                                 : ErrorNumber::kCannotOpenFile,
                                     ErrnoText("cannot open", path, err));
            }
            return Status::Error(ErrorNumber::kCannotOpenFile, ErrnoText("cannot open", path, err));
        }
        struct stat st;
        // A read-only open of a directory succeeds on POSIX, so it is refused here. No PosixFile
        // owns the descriptor yet, hence the explicit close.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            return Status::Error(ErrorNumber::kCannotOpenFile, path + " is a directory");
        }
        return std::unique_ptr<RandomAccessFile>(new PosixFile(fd, path));
    }

    bool Exists(const std::string& path) override {
        struct stat st;
        // Follows symbolic links, so a dangling link counts as absent, as does any path stat fails
        // on; a directory counts as existing.
        return ::stat(path.c_str(), &st) == 0;
    }

    Status Remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) {
            if (errno == ENOENT) return Status::Error(ErrorNumber::kFileNotFound, path);
            return Status::IoError(ErrnoText("cannot remove", path, errno));
        }
        return Status::OK();
    }

    Status Rename(const std::string& from, const std::string& to) override {
        // An existing target file is replaced in one step.
        if (::rename(from.c_str(), to.c_str()) != 0) {
            if (errno == ENOENT) return Status::Error(ErrorNumber::kFileNotFound, from);
            return Status::IoError(ErrnoText("cannot rename", from, errno));
        }
        return Status::OK();
    }
};

}  // namespace

FileSystem& DefaultFileSystem() {
    // Built on the first call and shared by all callers until the process exits.
    static PosixFileSystem fs;
    return fs;
}

}  // namespace jet
