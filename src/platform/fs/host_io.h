// platform/fs/host_io.h
// Host-side helpers of the file system object: whole-file reads, atomic whole-file writes and the
// hidden/system/archive bits (on Linux in an extended attribute, on Windows the file's own). Host
// paths here (UTF-8); failures raise platform::Error naming the Windows path the caller was given.
// On Windows the permission modes are not used (read-only is an attribute there).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// Linux: the extended attribute holding the attribute bits other than read-only, as decimal text.
inline constexpr const char* kAttributeXattr = "user.ovs.attributes";

// The file's bytes. 53 when it is missing, 70 when it cannot be read.
std::string ReadHostFile(const std::string& host, const std::string& windows_path);
// Replaces `host` by `bytes` through a temporary file in the same folder and a rename, so a reader
// sees the old file or the new one, never a part; a file that held data is synced before the rename.
// The new file gets `mode`; when `attributes_from` names a file, its attribute bits are carried over.
// 76 when the folder is missing, 61 when the disk is full; on failure the old file is untouched and
// the temporary one removed. Below a staging folder (staged_writes.h) nothing is synced, and a new
// file is written where it goes (removed again when the write fails).
void WriteHostFileAtomic(const std::string& host, const std::string& bytes, mode_t mode,
                         const std::string& windows_path, const std::string& attributes_from = {});
// What a streamed write hands its bytes to, piece by piece.
using ByteSink = std::function<void(std::string_view)>;
// The same with the bytes handed piece by piece to the sink by `produce`, so that a large file (a
// report of a million entries) is never held in memory whole. What `produce` throws is thrown on,
// after the temporary file is removed.
void WriteHostFileAtomicFrom(const std::string& host, const std::function<void(const ByteSink&)>& produce,
                             mode_t mode, const std::string& windows_path,
                             const std::string& attributes_from = {});
// Copies the file `from` over `to` the same way (temporary file, rename), in pieces, so a large
// database file is never held in memory whole. The copy gets `mode`.
void CopyHostFileAtomic(const std::string& from, const std::string& to, mode_t mode,
                        const std::string& windows_from, const std::string& windows_to);
// Puts the bytes of every file in `files` and the entries of every folder in `folders` on disk
// (fsync; on Windows FlushFileBuffers of the files, while the volume's own log keeps the folders'
// entries). The write-back of all files is started before the first is waited for (on Linux for
// each 256 at a time, so few files are held open), so the disk takes them in one go rather than one
// flush per file. Raises platform::Error naming the host path of the first that fails.
void SyncHostFiles(const std::vector<std::string>& files, const std::vector<std::string>& folders = {});
// Attribute bits kept in the extended attribute (0 when there is none or the host has no such thing).
int32_t ReadAttributeBits(const std::string& host);
// Keeps the bits; a host without extended attributes silently forgets them.
void WriteAttributeBits(const std::string& host, int32_t bits);
void CopyExtendedAttributes(const std::string& from_host, const std::string& to_host);
mode_t CurrentUmask();

// This process's id, and whether a process of that id is running now (what names staging folders
// after their run, so that a later run can tell a killed run's leftovers from a live run's work).
int CurrentProcessId();
bool ProcessRunning(int pid);

// Runs `produce` for a streamed write, gathering its pieces into writes of about 1 MiB through
// `write` (which returns 0 or the host's error code): the first error, or `failed` when `produce`
// threw (what it threw is kept in `thrown`).
template <class Code, class Write>
Code WriteInPieces(const std::function<void(const ByteSink&)>& produce, Write write, Code failed,
                   std::exception_ptr& thrown) {
    constexpr size_t kPiece = 1 << 20;
    std::string buffer;
    buffer.reserve(kPiece);
    Code error{};
    const ByteSink sink = [&](std::string_view piece) {
        if (error != Code{}) return;
        if (buffer.size() + piece.size() > kPiece && !buffer.empty()) {
            error = write(buffer.data(), buffer.size());
            buffer.clear();
        }
        if (piece.size() >= kPiece) {
            if (error == Code{}) error = write(piece.data(), piece.size());
            return;
        }
        buffer.append(piece);
    };
    try {
        produce(sink);
    } catch (...) {
        thrown = std::current_exception();
        return failed;
    }
    if (error == Code{} && !buffer.empty()) error = write(buffer.data(), buffer.size());
    return error;
}

}  // namespace platform::fs
