#include "support/spill_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/fs/host_io.h"

namespace support {

namespace {

// Read back in pieces of a megabyte; written through a buffer a quarter of that, which is what the
// run holds while it counts (its buffer's capacity stays put: it is flushed before it would grow).
constexpr size_t kPieceBytes = 1 << 20;
constexpr size_t kBufferBytes = 256 * 1024;

// A new file in the system's temporary folder, open for reading and writing; its path in objPath
// while it must still be removed.
std::unique_ptr<std::fstream> MakeFile(std::filesystem::path& objKeptPath) {
    namespace sfs = std::filesystem;
    std::error_code ec;
    const sfs::path objFolder = sfs::temp_directory_path(ec);
    if (ec) return nullptr;
    // Named after this process and the moment, so that two runs at once never share a file.
    static std::atomic<uint32_t> glMade{0};
    const std::string sStem = "ovs-report-entries-" + std::to_string(platform::fs::CurrentProcessId()) + "-" +
                              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int lTry = 0; lTry < 8; ++lTry) {
        const sfs::path objPath = objFolder / (sStem + "-" + std::to_string(glMade++) + ".tmp");
        if (sfs::exists(objPath, ec)) continue;
        auto pFile = std::make_unique<std::fstream>(
            objPath, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
        if (!pFile->is_open()) return nullptr;
        objKeptPath = objPath;
#ifndef _WIN32
        // Unlinked at once, the file lives as long as it is open, even when the process is killed.
        sfs::remove(objPath, ec);
        if (!ec) objKeptPath.clear();
#endif
        return pFile;
    }
    return nullptr;
}

}  // namespace

SpillFile::~SpillFile() { Clear(); }

void SpillFile::Append(std::string_view sBytes) {
    if (sBuffer_.size() + sBytes.size() > kBufferBytes) {
        Flush();
        if (sBytes.size() >= kBufferBytes) {
            sBuffer_.assign(sBytes);
            Flush();
            std::string().swap(sBuffer_);
            return;
        }
    }
    if (sBuffer_.capacity() < kBufferBytes) sBuffer_.reserve(kBufferBytes);
    sBuffer_.append(sBytes);
}

void SpillFile::CutTo(uint64_t lSize) {
    if (lSize >= lFlushed_) {
        sBuffer_.resize(static_cast<size_t>(lSize - lFlushed_));
        return;
    }
    // What lies in the file past the new end is written over by the next flush and never read.
    sBuffer_.clear();
    lFlushed_ = lSize;
    if (bNoFile_) sMemory_.resize(static_cast<size_t>(lSize));
}

bool SpillFile::Flush() {
    if (sBuffer_.empty()) return true;
    if (!bNoFile_ && pFile_ == nullptr) {
        pFile_ = MakeFile(objPath_);
        bNoFile_ = pFile_ == nullptr;
    }
    if (!bNoFile_) {
        pFile_->clear();
        pFile_->seekp(static_cast<std::streamoff>(lFlushed_));
        pFile_->write(sBuffer_.data(), static_cast<std::streamsize>(sBuffer_.size()));
        if (!pFile_->flush()) {
            // The temporary folder is full or gone: what the file holds comes back into memory and
            // the rest stays there too.
            std::string sPending = std::move(sBuffer_);
            sBuffer_.clear();
            std::string sBack;
            ReadFile([&](std::string_view sPiece) { sBack.append(sPiece); }, nullptr);
            const bool bComplete = sBack.size() == lFlushed_;
            pFile_.reset();
            bNoFile_ = true;
            sMemory_ = std::move(sBack);
            sMemory_.append(sPending);
            lFlushed_ = sMemory_.size();
            return bComplete;
        }
        lFlushed_ += sBuffer_.size();
        sBuffer_.clear();
        return true;
    }
    sMemory_.append(sBuffer_);
    lFlushed_ = sMemory_.size();
    sBuffer_.clear();
    return true;
}

void SpillFile::ReadBack(const std::function<void(std::string_view)>& fnPiece) {
    std::unique_lock objLock(mFile_);
    if (!sBuffer_.empty()) Flush();
    if (bNoFile_ || pFile_ == nullptr) {
        objLock.unlock();
        const std::string_view sAll(sMemory_);
        for (size_t i = 0; i < sAll.size(); i += kPieceBytes) fnPiece(sAll.substr(i, kPieceBytes));
        return;
    }
    objLock.unlock();
    ReadFile(fnPiece, &mFile_);
}

void SpillFile::ReadFile(const std::function<void(std::string_view)>& fnPiece, std::mutex* pLock) {
    // Each reader keeps its own place; only the seek and the read of a piece share the stream.
    std::string sPiece(kPieceBytes, '\0');
    const uint64_t lEnd = lFlushed_;
    for (uint64_t lDone = 0; lDone < lEnd;) {
        const size_t lWant = static_cast<size_t>(std::min<uint64_t>(kPieceBytes, lEnd - lDone));
        size_t lGot = 0;
        {
            std::unique_lock<std::mutex> objLock;
            if (pLock != nullptr) objLock = std::unique_lock(*pLock);
            pFile_->clear();
            pFile_->seekg(static_cast<std::streamoff>(lDone));
            pFile_->read(sPiece.data(), static_cast<std::streamsize>(lWant));
            lGot = static_cast<size_t>(pFile_->gcount());
        }
        if (lGot == 0) break;
        fnPiece(std::string_view(sPiece.data(), lGot));
        lDone += lGot;
    }
}

void SpillFile::Clear() {
    pFile_.reset();
    if (!objPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(objPath_, ec);
        objPath_.clear();
    }
    bNoFile_ = false;
    std::string().swap(sMemory_);
    std::string().swap(sBuffer_);
    lFlushed_ = 0;
}

}  // namespace support
