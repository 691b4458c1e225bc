// testlib/engine/cut_off_file_system.h
// A file system for crash tests: its files stop writing after a given number of writes, as if the
// process had died there. Later writes and syncs fail and change nothing.
#pragma once

#include <memory>
#include <string>

#include "jet/file_system.h"

namespace testlib {

class CutOffFileSystem : public jet::FileSystem {
 public:
    explicit CutOffFileSystem(int writes_allowed) : left_(writes_allowed) {}
    int writes_done() const { return done_; }

    jet::Result<std::unique_ptr<jet::RandomAccessFile>> Open(const std::string& path,
                                                             jet::OpenMode mode) override {
        JET_ASSIGN_OR_RETURN(auto file, jet::DefaultFileSystem().Open(path, mode));
        return std::unique_ptr<jet::RandomAccessFile>(new File(std::move(file), *this));
    }
    bool Exists(const std::string& path) override { return jet::DefaultFileSystem().Exists(path); }
    jet::Status Remove(const std::string& path) override { return jet::DefaultFileSystem().Remove(path); }
    jet::Status Rename(const std::string& a, const std::string& b) override {
        return jet::DefaultFileSystem().Rename(a, b);
    }

 private:
    class File : public jet::RandomAccessFile {
     public:
        File(std::unique_ptr<jet::RandomAccessFile> base, CutOffFileSystem& fs)
            : base_(std::move(base)), fs_(fs) {}
        jet::Result<uint64_t> Size() const override { return base_->Size(); }
        jet::Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
            return base_->ReadAt(offset, out);
        }
        jet::Status WriteAt(uint64_t offset, std::span<const uint8_t> data) override {
            if (fs_.left_ <= 0) return jet::Status::IoError("cut off");
            --fs_.left_;
            ++fs_.done_;
            return base_->WriteAt(offset, data);
        }
        jet::Status Sync() override {
            return fs_.left_ < 0 ? jet::Status::IoError("cut off") : base_->Sync();
        }

     private:
        std::unique_ptr<jet::RandomAccessFile> base_;
        CutOffFileSystem& fs_;
    };
    int left_;
    int done_ = 0;
};

}  // namespace testlib
