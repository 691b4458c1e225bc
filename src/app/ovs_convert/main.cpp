// app/ovs_convert/main.cpp
// ovs-convert: converts a registered client/server project pair into one single project, with the
// wizard (Qt), headless (--batch), or on a demo pair it builds itself (demo).
#include <cstdio>
#include <string>
#include <vector>

#include "app/common/process_text.h"
#include "app/ovs_convert/options.h"
#include "app/ovs_convert/run.h"

int main(int argc, char** argv) {
    app::PrepareStandardStreams(/*binary_stdout=*/false);
    std::vector<std::string> args = app::CommandLineArguments(argc, argv);
    ovs_convert::Options options;
    std::string error;
    if (!ovs_convert::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "ovs-convert: %s\n\n%s", error.c_str(), ovs_convert::Usage().c_str());
        return 2;
    }
    switch (options.mode) {
        case ovs_convert::Options::Mode::kHelp:
            std::fputs(ovs_convert::Usage().c_str(), stdout);
            return 0;
        case ovs_convert::Options::Mode::kVersion:
            std::printf("ovs-convert %s\n", OVS_VERSION);
            return 0;
        case ovs_convert::Options::Mode::kBatch:
            ovs_convert::ApplyEnvironment(options);
            return ovs_convert::RunBatch(options);
        case ovs_convert::Options::Mode::kUndo:
            ovs_convert::ApplyEnvironment(options);
            return ovs_convert::RunUndo(options);
        case ovs_convert::Options::Mode::kDemo:
            return ovs_convert::RunDemo(options);
        case ovs_convert::Options::Mode::kGui:
            ovs_convert::ApplyEnvironment(options);
            return ovs_convert::RunGui(options, argc, argv);
    }
    return 2;
}
