// platform/fs/staged_folder.h
// A folder's new contents built beside it and moved in only when they are complete. While staging,
// the folder's Windows path and everything below it resolve to a hidden sibling host directory, so
// whatever writes under the folder's path (files, subfolders, databases) writes there and the folder
// itself is left as it was. Commit moves every staged file in; a file it replaces is first moved to a
// backup folder. Without Commit, the staging directory goes when the object does.
#pragma once

#include <string>
#include <vector>

#include "platform/fs/file_system.h"

namespace platform::fs {

class StagedFolder {
 public:
    // Starts staging for `target`, a Windows folder that exists and is not a drive's root: makes the
    // sibling ".<name>.staging-<pid>" and redirects `target` there in `fs`. Staging siblings of
    // `target` left by runs that are no longer running are removed first. Raises platform::Error.
    StagedFolder(FileSystem& fs, std::string target);
    // Stages `target` (which need not exist) in the host directory `host_dir`, made afresh: for a
    // check that builds the project only to see what it would hold.
    StagedFolder(FileSystem& fs, std::string target, std::string host_dir);
    // Ends the redirect; removes the staging directory unless it was committed or kept.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Ends the redirect: the target's path names the target again. Done by Commit and Keep too.
    void EndRedirect();
    // The staged files, as paths relative to the target ("Anlage.vbp", "OVFormula\x.frm").
    std::vector<std::string> StagedFiles() const;
    // Of those, the ones the target already holds (matched without regard to case).
    std::vector<std::string> Overwritten() const;
    // Moves the staged files into the target, each replaced file first to `backup` (a Windows folder,
    // made when needed, never made when nothing is replaced) under its relative path. Raises
    // platform::Error; files moved before the error stay moved, their old versions in `backup`.
    void Commit(const std::string& backup);
    // Leaves the staging directory in place (for a look at a failed run).
    void Keep();
    // The staging directory on the host.
    const std::string& host_dir() const { return host_dir_; }

 private:
    FileSystem& fs_;
    std::string target_;
    std::string host_dir_;
    bool redirected_ = false;
    bool keep_ = false;
};

}  // namespace platform::fs
