#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "app/common/process_text.h"
#include "jet/native_path.h"

namespace app {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(jet::Narrow(wide[i]));
    LocalFree(wide);
    return args;
}

void PrepareStandardStreams(bool binary_stdout) {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    if (binary_stdout) _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace app
