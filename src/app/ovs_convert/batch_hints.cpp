#include "app/ovs_convert/batch_hints.h"

#include <filesystem>

#include "platform/fs/file_system.h"
#include "platform/registry/settings_registry.h"
#include "support/MResource.h"

namespace ovs_convert {

namespace {

constexpr const char* kProjectsKey = "Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects";

// Why the project `name` was not found, from the registry file down to its database file.
std::string ProjectHint(const std::string& name) {
    auto& fs = platform::fs::FileSystem::Instance();
    platform::registry::SettingsRegistry registry;
    const std::string store = registry.StorePath();
    std::error_code ec;
    if (!std::filesystem::exists(store, ec)) {
        return "registry file not found at " + store + "; give it with --registry FILE or OVS_REGISTRY";
    }
    const std::string key = std::string(kProjectsKey) + "\\" + name;
    const std::string path =
        registry.GetRegistry().ReadValue(platform::registry::kHKeyLocalMachine, key, "Path", "");
    if (path.empty()) {
        return "no project '" + name + "' with a \"Path\" value is registered in " + store +
               " (key HKEY_LOCAL_MACHINE\\" + key + ")";
    }
    const std::string drive = platform::fs::FileSystem::GetDriveName(path);
    if (!drive.empty() && !fs.DriveExists(drive)) {
        return "drive " + drive + " has no mapping; use --drive " + drive + "=DIR";
    }
    const std::string file = path + "\\" + name + ".ovs";
    return file + " not found (host path " + fs.Resolve(file).value_or("?") + ")";
}

}  // namespace

std::string HintFor(const std::string& text, const Options& options) {
    if (text == MResource::GetMessage(513)) return ProjectHint(options.client);
    if (text == MResource::GetMessage(514)) return ProjectHint(options.server);
    if (text.rfind(MResource::GetMessage(503, {jet::dao::Variant(std::string())}).substr(0, 20), 0) == 0 &&
        options.single_name.find(' ') != std::string::npos) {
        return "a blank is not allowed in a name; use _ instead";
    }
    if (text.rfind(MResource::GetMessage(502, {jet::dao::Variant(std::string())}).substr(0, 20), 0) == 0 &&
        options.single_path.find('/') != std::string::npos) {
        return "use backslashes in Windows paths (C:\\Projekte\\Anlage)";
    }
    const std::string drive = platform::fs::FileSystem::GetDriveName(options.single_path);
    if (!drive.empty() && text == MResource::GetMessage(809, {jet::dao::Variant(drive)})) {
        return "drive " + drive + " has no mapping; use --drive " + drive + "=DIR";
    }
    return "";
}

HintingConsoleUi::HintingConsoleUi(platform::ui::ConsoleUi::Options ui_options,
                                   const ovs_convert::Options& options)
    : ConsoleUi(ui_options), run_options_(options), out_(ui_options.out) {}

platform::ui::MsgBoxResult HintingConsoleUi::MsgBox(const std::string& text, int32_t style,
                                                    const std::string& title) {
    platform::ui::MsgBoxResult answer = ConsoleUi::MsgBox(text, style, title);
    const std::string hint = HintFor(text, run_options_);
    if (!hint.empty()) {
        std::fprintf(out_, "hint: %s\n", hint.c_str());
        std::fflush(out_);
    }
    return answer;
}

}  // namespace ovs_convert
