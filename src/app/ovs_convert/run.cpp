// app/ovs_convert/run.cpp
#include "app/ovs_convert/run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/ovs_convert/batch_hints.h"
#include "app/ovs_convert/stop_signals.h"
#include "entry/Connect.h"
#include "platform/fs/file_system.h"
#include "platform/registry/settings_registry.h"
#include "platform/ui/console/console_ui.h"
#include "support/MGlobalVars.h"
#include "support/conversion_report.h"
#include "support/stop_request.h"
#include "wizard/FCentral.h"
#include "wizard/run_undo.h"

#ifdef OVS_HAVE_QT
#include <QApplication>
#include <QTimer>

#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/qt_ui.h"
#endif
#ifdef OVS_HAVE_WIN32_UI
#include "platform/ui/win32/file_list_views.h"
#include "platform/ui/win32/win32_ui.h"
#endif

namespace ovs_convert {
namespace {

// The result as the last line on stdout; the exit status from the run's end state: 0 clean, 3
// completed with warnings, 1 for anything that did not register a project.
int PrintResult(const std::string& result) {
    if (!MGlobalVars::gsReportPath.empty()) {
        std::string host =
            platform::fs::FileSystem::Instance().ToHost(MGlobalVars::gsReportPath).value_or("");
        std::printf("Report: %s\n", host.c_str());
    }
    std::printf("%s\n", result.c_str());
    std::fflush(stdout);
    if (result.empty()) return 1;
    return MGlobalVars::glConvertOutcome == 3 ? 3 : MGlobalVars::glConvertOutcome == 0 ? 0 : 1;
}

// A check prints its report (without the byte order mark and the CRs) and then, as the last line, the
// name the conversion would register, "" when it would not complete; the exit status is the run's
// would-be one. The lines are printed as they are made.
int PrintCheck(const Options& options) {
    if (!MGlobalVars::gsReportFacts) {
        std::printf("\n");
        std::fflush(stdout);
        return 1;
    }
    std::string shown;
    support::ForEachReportLine(*MGlobalVars::gsReportFacts, [&](std::string_view line) {
        shown.assign(line);
        shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
        shown += '\n';
        std::fwrite(shown.data(), 1, shown.size(), stdout);
    });
    const int32_t outcome = MGlobalVars::glConvertOutcome;
    std::printf("%s\n", outcome == 1 ? "" : options.single_name.c_str());
    std::fflush(stdout);
    return outcome;
}

// The run wrote its report as JSON where --report-json asked for it (MGlobalVars::gsReportJsonFile);
// false (with a message) when it could not. Without a run there is no report, and the file is not
// touched.
bool WriteJsonReport(const Options& options) {
    if (options.report_json.empty() || !MGlobalVars::gsReportFacts || MGlobalVars::gbReportJsonWritten)
        return true;
    std::fprintf(stderr, "ovs-convert: cannot write %s\n", options.report_json.c_str());
    return false;
}

}  // namespace

void ApplyEnvironment(const Options& options) {
    if (!options.registry.empty()) platform::registry::SettingsRegistry::SetStorePathOption(options.registry);
    for (const auto& [letter, host] : options.drives)
        platform::fs::FileSystem::Instance().MapDrive(letter, host);
}

int RunBatch(const Options& options) {
    CatchStopSignals();
    MGlobalVars::gbCheckOnly = options.check;
    MGlobalVars::gbCopyUnlisted = options.copy_unlisted;
    HintingConsoleUi ui(platform::ui::ConsoleUi::Options{options.yes, stderr, stdin, -1}, options);
    ui.SetStopCheck(support::StopRequested);
    platform::ui::SetCurrent(&ui);
    ui.on_show = [&](platform::ui::Form& form) {
        auto* frm = dynamic_cast<FCentral*>(&form);
        if (frm == nullptr) return;
        frm->txtSingleName.Type(options.single_name);
        frm->txtSinglePath.Type(options.single_path);
        if (options.keep_client) {
            frm->optClient.Click();
        } else {
            frm->optServer.Click();
        }
        frm->cmdConvert.Click();
    };
    MGlobalVars::gsReportJsonFile = options.report_json;
    Connect connect;
    std::string result = connect.ConvertClientServerToSingle(options.client, options.server);
    platform::ui::SetCurrent(nullptr);
    if (!WriteJsonReport(options)) return 1;
    if (options.check) return PrintCheck(options);
    return PrintResult(result);
}

int RunUndo(const Options& options) {
    const run_undo::UndoResult result = run_undo::UndoRun(options.undo_report, options.check);
    for (const std::string& line : result.vLines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return result.bDone ? 0 : 1;
}

int RunGui(const Options& options, int argc, char** argv) {
#ifdef OVS_HAVE_QT
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        std::fprintf(stderr, "ovs-convert: no display for the wizard; use --batch (see --help)\n");
        return 2;
    }
    QApplication app(argc, argv);
    CatchStopSignals();
    platform::ui::qt::QtUi ui;
    // A signal while a dialog waits for the user closes it as its close box would (the wizard, and
    // the picker above it first); a running conversion refuses that and stops at its next step by
    // itself. Message boxes are left to the user.
    QTimer stop_watch;
    QObject::connect(&stop_watch, &QTimer::timeout, [] {
        if (!support::StopRequested()) return;
        if (auto* dialog = dynamic_cast<platform::ui::qt::FormWindow*>(QApplication::activeModalWidget()))
            dialog->close();
    });
    stop_watch.start(200);
    MGlobalVars::gsReportJsonFile = options.report_json;
    Connect connect;
    std::string result = connect.ConvertClientServerToSingle(options.client, options.server);
    if (!WriteJsonReport(options)) return 1;
    return PrintResult(result);
#elif defined(OVS_HAVE_WIN32_UI)
    (void)argc;
    (void)argv;
    platform::ui::win32::Win32Ui ui;
    platform::ui::win32::EnableFileListViews();
    CatchStopSignals();
    CloseIdleDialogsOnStop();
    Connect connect;
    return PrintResult(connect.ConvertClientServerToSingle(options.client, options.server));
#else
    (void)options;
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "ovs-convert: this build has no wizard window; use --batch (see --help)\n");
    return 2;
#endif
}

}  // namespace ovs_convert
