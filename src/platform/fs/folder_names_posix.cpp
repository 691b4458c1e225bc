#include "platform/fs/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/text/case.h"

#ifdef __linux__
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#endif

namespace platform::fs {

namespace {

// The names of one folder under their folded form; several names can fold alike.
using Names = std::unordered_map<std::string, std::set<std::string>>;

std::optional<std::string> Pick(const Names& names, const std::string& name) {
    auto it = names.find(text::FoldCase(name));
    if (it == names.end() || it->second.empty()) return std::nullopt;
    return *it->second.begin();
}

bool Skipped(const char* entry) {
    return entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0));
}

// Every entry of the open folder `d` into `names`.
void ReadNames(DIR* d, Names* names) {
    while (dirent* e = readdir(d)) {
        if (Skipped(e->d_name)) continue;
        std::string entry = e->d_name;
        (*names)[text::FoldCase(entry)].insert(std::move(entry));
    }
}

// The folder read for this one lookup.
std::optional<std::string> Scan(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(d)) {
        if (Skipped(e->d_name)) continue;
        if (text::EqualsCaseBlind(e->d_name, name) && (!best || e->d_name < *best)) best = e->d_name;
    }
    closedir(d);
    return best;
}

#ifdef __linux__

constexpr uint32_t kNotices =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Enough for the folders of a conversion (sources, target, staging and their subfolders).
constexpr size_t kMaxFolders = 256;

// Local file systems, whose every change goes through this kernel and so reaches the notices.
bool NoticesSeeAll(const std::string& dir) {
    struct statfs st;
    if (statfs(dir.c_str(), &st) != 0) return false;
    switch (static_cast<unsigned long>(st.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 share it
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
            return true;
        default:
            return false;
    }
}

class FolderIndex {
 public:
    static FolderIndex& Instance() {
        static FolderIndex* index = [] {
            auto* created = new FolderIndex();
            // A child of fork() shares the parent's notice queue: reading it would take the notices
            // from the parent. The child starts without one.
            pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                           [] {
                               FolderIndex& self = Instance();
                               if (self.notices_ >= 0) close(self.notices_);
                               self.notices_ = -1;
                               self.opened_ = false;
                               self.folders_.clear();
                               self.watch_of_.clear();
                               self.mutex_.unlock();
                           });
            return created;
        }();
        return *index;
    }

    // `dir_stat`: what a stat() of `dir` just gave, or null to make one here.
    std::optional<std::string> Find(const std::string& dir, const std::string& name,
                                    const struct stat* dir_stat) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Open()) return Scan(dir, name);
        Apply();
        struct stat st;
        if (dir_stat != nullptr) {
            st = *dir_stat;
        } else if (stat(dir.c_str(), &st) != 0) {
            st.st_mode = 0;
        }
        if (!S_ISDIR(st.st_mode)) {
            Forget(dir);
            return Scan(dir, name);
        }
        auto known = watch_of_.find(dir);
        if (known != watch_of_.end()) {
            const Folder& folder = folders_.at(known->second);
            if (folder.dev == st.st_dev && folder.ino == st.st_ino) return Pick(folder.names, name);
            Forget(dir);  // another folder at the path now
        }
        return Load(dir, name, st);
    }

 private:
    struct Folder {
        std::string path;
        dev_t dev = 0;
        ino_t ino = 0;
        Names names;
    };

    bool Open() {
        if (!opened_) {
            opened_ = true;
            notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        return notices_ >= 0;
    }

    // Reads `dir` and keeps its names from now on. The watch comes first, so a change made while the
    // folder is read arrives as a notice and is applied (again) before the next lookup.
    std::optional<std::string> Load(const std::string& dir, const std::string& name, const struct stat& st) {
        if (!NoticesSeeAll(dir)) return Scan(dir, name);
        if (folders_.size() >= kMaxFolders) Forget(folders_.begin()->second.path);
        const int watch = inotify_add_watch(notices_, dir.c_str(), kNotices);
        if (watch < 0) return Scan(dir, name);
        // The same folder under another path (a link): looked up without keeping it twice.
        if (folders_.count(watch) != 0) return Scan(dir, name);
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) {
            inotify_rm_watch(notices_, watch);
            return std::nullopt;
        }
        Folder folder{dir, st.st_dev, st.st_ino, {}};
        ReadNames(d, &folder.names);
        struct stat opened;
        const bool same =
            fstat(dirfd(d), &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
        closedir(d);
        std::optional<std::string> found = Pick(folder.names, name);
        if (!same) {
            inotify_rm_watch(notices_, watch);  // the path changed folders while it was read
            return found;
        }
        watch_of_[dir] = watch;
        folders_.emplace(watch, std::move(folder));
        return found;
    }

    void Forget(const std::string& dir) {
        auto known = watch_of_.find(dir);
        if (known == watch_of_.end()) return;
        inotify_rm_watch(notices_, known->second);
        folders_.erase(known->second);
        watch_of_.erase(known);
    }

    void ForgetAll() {
        for (const auto& [watch, folder] : folders_) inotify_rm_watch(notices_, watch);
        folders_.clear();
        watch_of_.clear();
    }

    // Every notice queued so far, applied to the kept names.
    void Apply() {
        alignas(struct inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = read(notices_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // EAGAIN: none left. Anything else: the queue cannot be trusted to be complete.
                if (n < 0 && errno != EAGAIN) ForgetAll();
                return;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* notice = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + notice->len);
                if ((notice->mask & IN_Q_OVERFLOW) != 0) {
                    ForgetAll();  // notices were lost: every folder is read afresh
                    continue;
                }
                auto kept = folders_.find(notice->wd);
                if (kept == folders_.end()) continue;
                if ((notice->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
                    Forget(kept->second.path);
                    continue;
                }
                if (notice->len == 0) continue;
                std::string entry = notice->name;  // padded with NULs
                Names& names = kept->second.names;
                const std::string folded = text::FoldCase(entry);
                if ((notice->mask & (IN_CREATE | IN_MOVED_TO)) != 0) names[folded].insert(std::move(entry));
                if ((notice->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
                    auto same = names.find(folded);
                    if (same != names.end()) {
                        same->second.erase(entry);
                        if (same->second.empty()) names.erase(same);
                    }
                }
            }
        }
    }

    std::mutex mutex_;
    bool opened_ = false;
    int notices_ = -1;
    std::unordered_map<int, Folder> folders_;        // by watch
    std::unordered_map<std::string, int> watch_of_;  // folder path -> watch
};

#endif

}  // namespace

std::optional<std::string> FindCaseBlind(const std::string& dir, const std::string& name) {
#ifdef __linux__
    return FolderIndex::Instance().Find(dir, name, nullptr);
#else
    return Scan(dir, name);
#endif
}

std::optional<std::string> FindCaseBlind(const std::string& dir, const std::string& name,
                                         const struct stat& dir_stat) {
#ifdef __linux__
    return FolderIndex::Instance().Find(dir, name, &dir_stat);
#else
    (void)dir_stat;
    return Scan(dir, name);
#endif
}

}  // namespace platform::fs
