// app/ovs_convert/options.cpp
#include "app/ovs_convert/options.h"

#include <cctype>

namespace ovs_convert {

std::string Usage() {
    return "Usage:\n"
           "  ovs-convert [--registry FILE] [--drive L:=HOSTDIR]... CLIENT SERVER\n"
           "      Opens the conversion wizard for the registered client and server projects.\n"
           "  ovs-convert --batch [--registry FILE] [--drive L:=HOSTDIR]... --single-name NAME\n"
           "              --single-path WINPATH [--keep client|server] [--yes] [--report-json FILE]\n"
           "              CLIENT SERVER\n"
           "      Runs the same conversion without a window: message boxes go to stderr, a question is\n"
           "      answered OK with --yes, Cancel without a terminal, and asked on a terminal.\n"
           "  ovs-convert --check [the options of --batch] CLIENT SERVER\n"
           "      Checks everything --batch would check and builds the single project in a temporary\n"
           "      folder, then prints the conversion report (what would be added, overwritten, copied,\n"
           "      missing) without writing the project, the registry or a report. Exit status as --batch.\n"
           "  ovs-convert [--check] --undo REPORT [--registry FILE] [--drive L:=HOSTDIR]...\n"
           "      Puts back the completed run whose conversion report is REPORT (the path printed as\n"
           "      \"Report: PATH\"): its files leave the single directory, the files it replaced come back\n"
           "      from the backup folder, and the registration gets its old values back or goes. Refused,\n"
           "      changing nothing, when a file or the registration changed since the run. With --check it\n"
           "      only says what it would do. Exit status 0 done (or possible), 1 refused or failed.\n"
           "  ovs-convert demo [DIR]\n"
           "      Builds a demo client/server pair in DIR (default ./ovs-demo) and converts it headless.\n"
           "  ovs-convert --help | --version\n"
           "\n"
           "Options:\n"
           "  --registry FILE     the settings registry file (else $OVS_REGISTRY, else\n"
           "                      ~/.config/ovs/registry.reg)\n"
           "  --drive L:=HOSTDIR  maps the Windows drive L: to a host directory (Z: is / unless mapped)\n"
           "  --keep client       where both projects hold the same item, the client's data win (preset)\n"
           "  --keep server       the server's data win\n"
           "  --report-json FILE  also writes the conversion report as JSON to FILE (a host path)\n"
           "  --copy-unlisted     (--batch, --check) also copies the files below the source projects'\n"
           "                      folders that no project file entry names (the report lists them\n"
           "                      either way), keeping their paths; the server's go below OVFormula\n"
           "\n"
           "Every run writes a conversion report (UTF-8 text) into the single directory, or beside it when\n"
           "the run did not complete; its host path is printed on stdout as \"Report: PATH\".\n"
           "The last line on stdout is the single project's name, or an empty line when nothing was\n"
           "converted. Exit status: 0 converted cleanly, 3 converted with warnings (entries skipped, all\n"
           "listed in the conversion report), 1 not converted (nothing registered), 2 bad usage.\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    std::vector<std::string> positional;
    bool saw_name = false, saw_path = false, saw_keep = false, saw_yes = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            options.mode = Options::Mode::kHelp;
            return true;
        } else if (a == "--version") {
            options.mode = Options::Mode::kVersion;
            return true;
        } else if (a == "--batch") {
            options.mode = Options::Mode::kBatch;
        } else if (a == "--registry") {
            if (!value(options.registry)) return false;
        } else if (a == "--drive") {
            std::string mapping;
            if (!value(mapping)) return false;
            if (mapping.size() < 4 || !std::isalpha(static_cast<unsigned char>(mapping[0])) ||
                mapping[1] != ':' || mapping[2] != '=') {
                error = "--drive wants L:=HOSTDIR, not '" + mapping + "'";
                return false;
            }
            options.drives.emplace_back(
                static_cast<char>(std::toupper(static_cast<unsigned char>(mapping[0]))), mapping.substr(3));
        } else if (a == "--single-name") {
            if (!value(options.single_name)) return false;
            saw_name = true;
        } else if (a == "--single-path") {
            if (!value(options.single_path)) return false;
            saw_path = true;
        } else if (a == "--keep") {
            std::string keep;
            if (!value(keep)) return false;
            if (keep != "client" && keep != "server") {
                error = "--keep wants client or server, not '" + keep + "'";
                return false;
            }
            options.keep_client = keep == "client";
            saw_keep = true;
        } else if (a == "--check") {
            options.mode = Options::Mode::kBatch;
            options.check = true;
        } else if (a == "--undo") {
            if (!value(options.undo_report)) return false;
        } else if (a == "--report-json") {
            if (!value(options.report_json)) return false;
        } else if (a == "--copy-unlisted") {
            options.copy_unlisted = true;
        } else if (a == "--yes") {
            options.yes = true;
            saw_yes = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (!options.undo_report.empty()) {
        if (!positional.empty() || saw_name || saw_path || saw_keep || saw_yes ||
            !options.report_json.empty() || (options.mode == Options::Mode::kBatch && !options.check)) {
            error = "--undo takes only the report, --check, --registry and --drive";
            return false;
        }
        options.mode = Options::Mode::kUndo;
        return true;
    }
    if (options.mode != Options::Mode::kBatch && !positional.empty() && positional[0] == "demo") {
        if (positional.size() > 2) {
            error = "demo takes at most one directory";
            return false;
        }
        options.mode = Options::Mode::kDemo;
        options.demo_dir = positional.size() == 2 ? positional[1] : "ovs-demo";
        return true;
    }
    if (positional.size() != 2) {
        error = "expected the CLIENT and SERVER project names";
        return false;
    }
    options.client = positional[0];
    options.server = positional[1];
    if (options.mode == Options::Mode::kBatch) {
        if (!saw_name || !saw_path) {
            error =
                std::string(options.check ? "--check" : "--batch") + " needs --single-name and --single-path";
            return false;
        }
    } else if (options.copy_unlisted) {
        error = "--copy-unlisted belongs to --batch and --check";
        return false;
    } else if (saw_name || saw_path || saw_keep || saw_yes) {
        error = "--single-name, --single-path, --keep and --yes belong to --batch";
        return false;
    }
    return true;
}

}  // namespace ovs_convert
