// platform/fs/staged_folder.h
// A folder's new contents built beside it and moved in only when they are complete. While staging,
// the folder's Windows path and everything below it resolve to a hidden sibling host directory, so
// whatever writes under the folder's path (files, subfolders, databases) writes there and the folder
// itself is left as it was. Commit moves every staged file in; a file it replaces is first moved to a
// backup folder. Without Commit, the staging directory goes when the object does.
//
// The move-in is one commit with the caller's own last step (the registration): before the first
// file moves, a journal beside the folder (".<name>.commit-<pid>") lists every move, and it goes only
// when the caller says the commit is complete (Finish). A process killed at any step leaves the
// journal, and the next run (Recover) puts the folder back as it was, or, when the journal says every
// file was in and the caller's step is seen done, lets the commit stand.
#pragma once

#include <functional>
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
    // Moves the staged files into the target, each replaced file first to `backup` (a Windows folder
    // that must not exist yet: made when needed, never made when nothing is replaced) under its relative
    // path, with the journal above; `note` is kept in it for Recover. Raises platform::Error after putting
    // back what it had moved. Staged temporary files (leftovers.h) are not moved. A folder the target
    // lacks goes in by one rename of its staged folder where that holds only files that move in.
    void Commit(const std::string& backup, const std::string& note = {});
    // The caller's last step is done: the commit stands, the journal and the staging directory go.
    // False when the journal could not be removed (the next run's Recover then lets the commit stand).
    bool Finish();
    // Undoes a Commit not finished: the files moved in go, the ones they replaced come back from the
    // backup folder, and folders the commit made go when empty. The relative paths of the files that
    // could not be put back (empty when all were). The object's end does this for an unfinished Commit.
    std::vector<std::string> RollBack();
    // Before a run stages beside `target` (a Windows folder): commits that a killed run left are
    // undone, or let stand when their journal says every file was in and `finished(note)` holds.
    static void Recover(FileSystem& fs, const std::string& target,
                        const std::function<bool(const std::string& note)>& finished);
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

 public:
    // One file of a commit: the staged file, where it goes, and where the file it replaces is kept.
    struct Move {
        std::string relative;
        bool replaces = false;
        std::string staged, destination, kept;
    };
    // What a commit does, as its journal holds it.
    struct Plan {
        std::string note;
        std::string staging;
        std::vector<std::string> made_folders;  // in the order made, outermost first
        std::vector<Move> moves;
    };
    // What the last Commit did (empty before one): its moves and the folders it made, as host paths.
    const Plan& committed() const { return plan_; }

 private:
    Plan plan_;
    std::string journal_;  // the journal's host path while a commit is open
    bool committed_ = false;
};

}  // namespace platform::fs
