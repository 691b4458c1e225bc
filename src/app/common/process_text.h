// app/common/process_text.h
// Text at the edges of the command-line programs: the arguments as UTF-8 whatever the host's
// code page, and standard streams that keep bytes as they are written.
#pragma once

#include <string>
#include <vector>

namespace app {

// The arguments after the program name, in UTF-8. Linux passes them through; Windows reads the
// wide command line, so a name like "Übung.vbp" arrives intact rather than in the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Prepares the standard streams: on Windows the console shows UTF-8 (umlauts in messages), and
// standard output, when `binary_stdout`, writes "\n" as "\n" (output that is data, such as JSON).
// Nothing to do on Linux.
void PrepareStandardStreams(bool binary_stdout);

}  // namespace app
