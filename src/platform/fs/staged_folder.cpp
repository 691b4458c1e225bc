#include "platform/fs/staged_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/fs/host_io.h"

namespace platform::fs {

namespace sfs = std::filesystem;

namespace {

Error HostError(const std::error_code& ec, const std::string& what) {
    return Error::FromErrno(ec.value(), what);
}

// Host paths are UTF-8 text: from and to a plain string Windows would take the ANSI code page, and a
// staged "Anlage_Süd" would never reach its target.
sfs::path HostPath(const std::string& utf8) { return sfs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Text(const sfs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A rename where it can be one (the staging directory is a sibling, so nearly always), a copy and
// a removal where the target lies on another file system.
void MoveHost(const sfs::path& from, const sfs::path& to) {
    std::error_code ec;
    sfs::create_directories(to.parent_path(), ec);
    if (ec) throw HostError(ec, Text(to.parent_path()));
    sfs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) throw HostError(ec, Text(to));
    sfs::copy_file(from, to, sfs::copy_options::overwrite_existing, ec);
    if (ec) throw HostError(ec, Text(to));
    sfs::remove(from, ec);
}

// Staging directories of `folder` whose run is gone (killed, or the machine went down) hold nothing
// anyone will use: they go before a new run stages beside them. A live run's directory stays.
void RemoveLeftovers(const sfs::path& folder) {
    const std::string prefix = "." + Text(folder.filename()) + ".staging-";
    std::error_code ec;
    for (auto it = sfs::directory_iterator(folder.parent_path(), ec); !ec && it != sfs::directory_iterator();
         it.increment(ec)) {
        const std::string name = Text(it->path().filename());
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int pid = std::stoi(digits);
        if (pid == CurrentProcessId() || ProcessRunning(pid)) continue;
        std::error_code ignored;
        sfs::remove_all(it->path(), ignored);
    }
}

}  // namespace

StagedFolder::StagedFolder(FileSystem& fs, std::string target) : fs_(fs), target_(std::move(target)) {
    while (target_.size() > 3 && target_.back() == '\\') target_.pop_back();
    std::optional<std::string> host = fs_.ToHost(target_);
    if (!host || !fs_.FolderExists(target_)) throw Error::PathNotFound(target_);
    sfs::path folder = HostPath(*host);
    if (folder.parent_path() == folder || folder.filename().empty()) throw Error::PathFileAccess(target_);
    RemoveLeftovers(folder);
    host_dir_ = Text(folder.parent_path() / HostPath("." + Text(folder.filename()) + ".staging-" +
                                                     std::to_string(CurrentProcessId())));
    std::error_code ec;
    sfs::remove_all(HostPath(host_dir_), ec);  // what a killed run of this process id left
    sfs::create_directory(HostPath(host_dir_), ec);
    if (ec) throw HostError(ec, host_dir_);
    fs_.RedirectFolder(target_, host_dir_);
    redirected_ = true;
}

StagedFolder::StagedFolder(FileSystem& fs, std::string target, std::string host_dir)
    : fs_(fs), target_(std::move(target)), host_dir_(std::move(host_dir)) {
    while (target_.size() > 3 && target_.back() == '\\') target_.pop_back();
    std::error_code ec;
    sfs::remove_all(HostPath(host_dir_), ec);
    sfs::create_directories(HostPath(host_dir_), ec);
    if (ec) throw HostError(ec, host_dir_);
    fs_.RedirectFolder(target_, host_dir_);
    redirected_ = true;
}

StagedFolder::~StagedFolder() {
    EndRedirect();
    if (!keep_) {
        std::error_code ec;
        sfs::remove_all(HostPath(host_dir_), ec);
    }
}

void StagedFolder::EndRedirect() {
    if (redirected_) fs_.RedirectFolder(target_, "");
    redirected_ = false;
}

std::vector<std::string> StagedFolder::StagedFiles() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = sfs::recursive_directory_iterator(HostPath(host_dir_), ec);
         !ec && it != sfs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string relative = Text(sfs::relative(it->path(), HostPath(host_dir_)));
        std::replace(relative.begin(), relative.end(), '/', '\\');
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> StagedFolder::Overwritten() const {
    const bool was_redirected = redirected_;
    if (was_redirected) fs_.RedirectFolder(target_, "");
    std::vector<std::string> replaced;
    for (const std::string& file : StagedFiles()) {
        if (fs_.FileExists(target_ + "\\" + file)) replaced.push_back(file);
    }
    if (was_redirected) fs_.RedirectFolder(target_, host_dir_);
    return replaced;
}

void StagedFolder::Commit(const std::string& backup) {
    EndRedirect();
    const std::string target_host = fs_.ToHost(target_).value_or("");
    for (const std::string& file : StagedFiles()) {
        const std::string target_file = target_ + "\\" + file;
        // The name the target already has, in its own letter case, or the new one.
        const std::string destination = fs_.ToHost(target_file).value_or("");
        if (destination.empty()) throw Error::PathNotFound(target_file);
        if (fs_.FileExists(target_file)) {
            // Under the path it had in the target, its letter case included.
            std::string as_found = Text(sfs::relative(HostPath(destination), HostPath(target_host)));
            std::replace(as_found.begin(), as_found.end(), '/', '\\');
            const std::string kept = fs_.ToHost(backup + "\\" + as_found).value_or("");
            if (kept.empty()) throw Error::PathNotFound(backup);
            MoveHost(HostPath(destination), HostPath(kept));
        }
        std::string staged = file;
        std::replace(staged.begin(), staged.end(), '\\', '/');
        MoveHost(HostPath(host_dir_) / HostPath(staged), HostPath(destination));
    }
}

void StagedFolder::Keep() {
    EndRedirect();
    keep_ = true;
}

}  // namespace platform::fs
