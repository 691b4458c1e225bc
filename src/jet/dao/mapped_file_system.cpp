/*
 * Puts a path translation in front of another file system. Each operation maps its path first and
 * passes the host path on; a path the mapper rejects never reaches the host.
 */
#include "jet/dao/mapped_file_system.h"

#include <string>
#include <utility>

namespace jet::dao {
namespace {

// Holds the host by reference, so the host must outlive this object and must not be destroyed
// first.
class MappedFileSystem : public FileSystem {
 public:
    MappedFileSystem(PathMapper map, FileSystem& host) : map_(std::move(map)), host_(host) {}

    Result<std::unique_ptr<RandomAccessFile>> Open(const std::string& path, OpenMode mode) override {
        std::optional<std::string> host_path = map_(path);
        if (!host_path) return NotFound(path);
        return host_.Open(*host_path, mode);
    }
    bool Exists(const std::string& path) override {
        std::optional<std::string> host_path = map_(path);
        // An unmapped path counts as absent, not as an error.
        return host_path && host_.Exists(*host_path);
    }
    Status Remove(const std::string& path) override {
        std::optional<std::string> host_path = map_(path);
        return host_path ? host_.Remove(*host_path) : NotFound(path);
    }
    Status Rename(const std::string& from, const std::string& to) override {
        // Both names are mapped before the host is touched; if neither maps, the error names
        // `from`.
        std::optional<std::string> host_from = map_(from), host_to = map_(to);
        if (!host_from) return NotFound(from);
        if (!host_to) return NotFound(to);
        return host_.Rename(*host_from, *host_to);
    }

 private:
    // Reports the path as the caller spoke it, since there is no host path to name.
    static Status NotFound(const std::string& path) {
        return Status::Error(ErrorNumber::kFileNotFound, path);
    }

    PathMapper map_;
    FileSystem& host_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeMappedFileSystem(PathMapper map, FileSystem& host) {
    return std::make_unique<MappedFileSystem>(std::move(map), host);
}

}  // namespace jet::dao
