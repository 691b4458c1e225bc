#include "platform/fs/commit_seam.h"

#include <utility>

namespace platform::fs {

namespace {
CommitHook& Hook() {
    static CommitHook hook;
    return hook;
}
}  // namespace

void SetCommitHook(CommitHook hook) { Hook() = std::move(hook); }

void CommitStep(const std::string& step) {
    if (Hook()) Hook()(step);
}

}  // namespace platform::fs
