// support/stop_request.h
// A request to stop the run, made from outside it (Ctrl-C or SIGTERM, through the converter's
// signal handlers). The run does not end the process: at its next stop point the current stage
// ends with error 18 ("User interrupt occurred"), which its trap reports as a failure, and the run
// then leaves the single project unfinished in its staging folder, which it removes.
#pragma once

namespace support {

// Safe to call from a signal handler.
void RequestStop();
bool StopRequested();
// At the start of each run.
void ClearStopRequest();
// Raises error 18 when a stop was requested; the run calls it where it lets the window system work.
void StopPoint();

}  // namespace support
