#include "support/stop_request.h"

#include <atomic>

#include "platform/error.h"

namespace support {

namespace {
// Lock-free, so that a signal handler may set it.
std::atomic<bool> gbStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void RequestStop() { gbStopRequested.store(true); }
bool StopRequested() { return gbStopRequested.load(); }
void ClearStopRequest() { gbStopRequested.store(false); }

void StopPoint() {
    if (gbStopRequested.load())
        throw platform::Error(platform::ErrorNumber::kUserInterrupt, "User interrupt occurred");
}

}  // namespace support
