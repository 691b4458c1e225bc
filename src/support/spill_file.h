// support/spill_file.h
// Bytes a run writes once, in order, and reads back in order later: the entries of a conversion
// report, which for a million texts are hundreds of megabytes. They go to a file of their own in the
// system's temporary folder, through a buffer, so the run holds only the buffer; the file is gone
// when the spill is cleared or the process ends. Where no such file can be made the bytes stay in
// memory, so a run never fails for want of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace support {

class SpillFile {
 public:
    SpillFile() = default;
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    void Append(std::string_view sBytes);
    // Bytes appended (and not cut off).
    uint64_t Size() const { return lFlushed_ + sBuffer_.size(); }
    // Drops every byte from lSize on (lSize at most Size()).
    void CutTo(uint64_t lSize);
    // Hands the bytes from the start to fnPiece in pieces of at most about a megabyte, in order
    // (each piece valid for its call only). Appending may go on afterwards. Several threads may read
    // back at once (the report's text and its JSON are written side by side), none appending then.
    void ReadBack(const std::function<void(std::string_view)>& fnPiece);
    // Empties the spill and gives its file back.
    void Clear();

 private:
    bool Flush();
    // The file's bytes in pieces; pLock (when given) is held for each piece's seek and read.
    void ReadFile(const std::function<void(std::string_view)>& fnPiece, std::mutex* pLock);
    std::mutex mFile_;                     // the stream's position, shared by readers
    std::unique_ptr<std::fstream> pFile_;  // null until the first flush, or when none could be made
    std::filesystem::path objPath_;        // the file's path while it must still be removed
    bool bNoFile_ = false;                 // none could be made: the bytes stay in sMemory_
    std::string sMemory_;
    std::string sBuffer_;
    uint64_t lFlushed_ = 0;
};

}  // namespace support
