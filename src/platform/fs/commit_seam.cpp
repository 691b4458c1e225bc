#include "platform/fs/commit_seam.h"

#include <utility>

namespace platform::fs {

namespace {
CommitHook& Hook() {
    static CommitHook hook;
    return hook;
}
SyncObserver& Observer() {
    static SyncObserver observer;
    return observer;
}
}  // namespace

void SetCommitHook(CommitHook hook) { Hook() = std::move(hook); }

void CommitStep(const std::string& step) {
    if (Hook()) Hook()(step);
}

void SetSyncObserver(SyncObserver observer) { Observer() = std::move(observer); }

void NoteSynced(const std::string& host_path) {
    if (Observer()) Observer()(host_path);
}

}  // namespace platform::fs
