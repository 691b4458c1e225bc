// jet/file_system.h
// The engine's only door to files (the Env idea): the engine opens, reads and writes database files
// through a FileSystem, so tests can inject failures and the converter can resolve its own paths.
// Paths are whatever the FileSystem understands; the default one takes host paths.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "jet/result.h"

namespace jet {

// An open file with positioned reads and writes.
class RandomAccessFile {
 public:
    virtual ~RandomAccessFile() = default;
    // Size of the file in bytes.
    virtual Result<uint64_t> Size() const = 0;
    // Reads exactly out.size() bytes at `offset`; a short read is an error.
    virtual Status ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;
    // Writes all of `data` at `offset`, growing the file when needed. REQUIRES: opened writable.
    virtual Status WriteAt(uint64_t offset, std::span<const uint8_t> data) = 0;
    // Everything written so far is on stable storage when this returns OK.
    virtual Status Sync() = 0;
};

enum class OpenMode { kReadOnly, kReadWrite, kCreateNew };

class FileSystem {
 public:
    virtual ~FileSystem() = default;
    // kFileNotFound when the file does not exist (kReadOnly/kReadWrite); kCreateNew fails when it does.
    // kFileInUse when the file cannot be written because another process has the database open (on
    // Windows: it holds the file itself or its Jet lock file "<name>.ldb").
    virtual Result<std::unique_ptr<RandomAccessFile>> Open(const std::string& path, OpenMode mode) = 0;
    virtual bool Exists(const std::string& path) = 0;
    virtual Status Remove(const std::string& path) = 0;
    virtual Status Rename(const std::string& from, const std::string& to) = 0;
};

// The host file system with host paths: POSIX descriptors on Linux, the wide Win32 file API on Windows
// (UTF-8 paths, "C:\x" and "\\server\share\x" as they are, long paths allowed).
FileSystem& DefaultFileSystem();

}  // namespace jet
