// platform/fs/commit_seam.h
// The steps of a run's commit (each file moved in or aside, each journal write, the registry's
// replacement) pass through one hook, so that a test can fail or end the process at any one of
// them and look at what the next run makes of it. Without a hook a step only counts itself.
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

}  // namespace platform::fs
