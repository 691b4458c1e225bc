// app/ovs_convert/run.h
// The modes of ovs-convert over the host's one call, Connect::ConvertClientServerToSingle.
#pragma once

#include <string>

#include "app/ovs_convert/options.h"

namespace ovs_convert {

// Registry file and drive map from the options, for every mode.
void ApplyEnvironment(const Options& options);
// Headless: the wizard's fields filled from the options, its start button pressed. Prints the
// result as the last line on stdout; returns the exit status (0 clean, 3 completed with
// warnings, 1 not completed).
int RunBatch(const Options& options);
// Undoes the run of the report --undo names (--check: says what it would do); 0 done, 1 not.
int RunUndo(const Options& options);
// The Qt wizard; 2 when this build has no GUI or the host no display.
int RunGui(const Options& options, int argc, char** argv);
// Builds the demo pair in options.demo_dir, then converts it headless.
int RunDemo(const Options& options);

}  // namespace ovs_convert
