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

// Whether `text` is message lId with any parameters: its fixed pieces appear in it in order.
bool IsMessage(const std::string& text, int32_t lId) {
    const std::string marker = "\x01";
    const std::string pattern = MResource::GetMessage(lId, {marker, marker, marker});
    size_t at = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = pattern.find(marker, start);
        const std::string piece =
            pattern.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t found =
            start == 0 ? (text.rfind(piece, 0) == 0 ? 0 : std::string::npos) : text.find(piece, at);
        if (found == std::string::npos) return false;
        at = found + piece.size();
        if (end == std::string::npos) return at == text.size();
        start = end + marker.size();
    }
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
    if (IsMessage(text, 539)) return "give a folder inside the drive or share, e.g. C:\\Projekte\\Anlage";
    if (IsMessage(text, 541) && text.find(MResource::GetMessage(543)) != std::string::npos) {
        return "the name is written into the designer files: use letters, digits, umlauts, _ and - of "
               "Windows-1252";
    }
    if (IsMessage(text, 540) || IsMessage(text, 541)) {
        return "emoji and other characters beyond U+FFFF cannot be stored in the project database";
    }
    if (IsMessage(text, 542)) return "shorten the last folder name of --single-path or the --single-name";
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
