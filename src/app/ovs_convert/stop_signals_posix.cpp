#include "app/ovs_convert/stop_signals.h"

#include <csignal>

#include "support/stop_request.h"

namespace ovs_convert {

namespace {
extern "C" void OnStopSignal(int) { support::RequestStop(); }
}  // namespace

// Without SA_RESTART: a signal that arrives while a question waits for its answer ends the read.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The Qt wizard watches for a stop itself (run.cpp); there is no other window system here.
void CloseIdleDialogsOnStop() {}

}  // namespace ovs_convert
