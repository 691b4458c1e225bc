// platform/fs/commit_seam.h
// The steps of a run's commit (the sync of the staged files, each file moved in or aside, each
// journal write, the registry's replacement) pass through one hook, so that a test can fail or end
// the process at any one of them and look at what the next run makes of it. Without a hook a step
// only counts itself.
#pragma once

#include <functional>
#include <string>

namespace platform::fs {

// Called with a short description of the step ("move Anlage.vbp", "journal", "registry") before the
// step is made; it may raise platform::Error (the step then fails) or end the process.
using CommitHook = std::function<void(const std::string& step)>;
// Replaces the hook ({} for none). Tests only.
void SetCommitHook(CommitHook hook);
// Before each step of a commit.
void CommitStep(const std::string& step);

// Called with each host path a sync has put on disk (host_io.h SyncHostFiles), so that a test can
// see what was synced before which step. Tests only; {} for none.
using SyncObserver = std::function<void(const std::string& host_path)>;
void SetSyncObserver(SyncObserver observer);
// After each file or folder synced.
void NoteSynced(const std::string& host_path);

}  // namespace platform::fs
