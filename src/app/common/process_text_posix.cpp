#include "app/common/process_text.h"

namespace app {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams(bool /*binary_stdout*/) {}

}  // namespace app
