// app/ovs_convert/stop_signals.h
// How the converter hears that it should stop: Ctrl-C and SIGTERM (Windows: the console's control
// events) ask the run to stop (support/stop_request.h) and never end the process by themselves. The
// read of a question they interrupt ends, so the question is answered Abbrechen.
#pragma once

namespace ovs_convert {

void CatchStopSignals();
// Windows wizard: while a dialog of ours waits for the user, a stop asked for closes it as its close
// box would (a running conversion refuses that and stops by itself). Call on the window thread.
void CloseIdleDialogsOnStop();

}  // namespace ovs_convert
