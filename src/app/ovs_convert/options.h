// app/ovs_convert/options.h
// The command line of ovs-convert: the wizard for a registered pair (GUI), the same run headless
// (--batch), the demo, and help.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ovs_convert {

struct Options {
    enum class Mode { kGui, kBatch, kDemo, kHelp, kVersion, kUndo };
    Mode mode = Mode::kGui;
    std::string registry;                              // --registry FILE
    std::vector<std::pair<char, std::string>> drives;  // --drive L:=HOSTDIR
    std::string single_name, single_path;              // --single-name, --single-path
    bool keep_client = true;                           // --keep client|server
    bool yes = false;                                  // --yes
    std::string report_json;                           // --report-json FILE
    bool check = false;                                // --check: --batch that writes nothing
    bool copy_unlisted = false;                        // --copy-unlisted (with --batch or --check)
    std::string client, server;                        // CLIENT SERVER
    std::string demo_dir;                              // demo [DIR]
    std::string undo_report;                           // --undo REPORT (a host path)
};

// Parses argv[1..]; on bad usage returns false with a message in `error`.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
// The text of --help.
std::string Usage();

}  // namespace ovs_convert
