#include "app/com_server/conversion_call.h"

#include <cstdlib>
#include <memory>

#include "entry/Connect.h"
#include "platform/registry/settings_registry.h"
#include "platform/ui/console/console_ui.h"
#include "platform/ui/win32/file_list_views.h"
#include "platform/ui/win32/win32_ui.h"
#include "wizard/FCentral.h"

namespace com_server {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string ConvertClientServerToSingle(const std::string& client, const std::string& server) {
    try {
        const std::string single_name = Environment("OVS_SINGLE_NAME");
        const std::string single_path = Environment("OVS_SINGLE_PATH");
        platform::registry::SettingsRegistry::SetStorePathOption(Environment("OVS_REGISTRY"));
        Connect connect;
        if (single_name.empty() || single_path.empty()) {
            platform::ui::win32::Win32Ui ui;             // current while it lives
            platform::ui::win32::EnableFileListViews();  // the picker's drive and directory lists
            return connect.ConvertClientServerToSingle(client, server);
        }
        platform::ui::ConsoleUi ui(platform::ui::ConsoleUi::Options{true, stderr, stdin, 0});
        // As the wizard presets it: the client's data kept unless the server's are asked for.
        const bool keep_client = Environment("OVS_KEEP") != "server";
        ui.on_show = [&](platform::ui::Form& form) {
            auto* frm = dynamic_cast<FCentral*>(&form);
            if (frm == nullptr) return;
            frm->txtSingleName.Type(single_name);
            frm->txtSinglePath.Type(single_path);
            if (keep_client) {
                frm->optClient.Click();
            } else {
                frm->optServer.Click();
            }
            frm->cmdConvert.Click();
        };
        platform::ui::SetCurrent(&ui);
        std::string result = connect.ConvertClientServerToSingle(client, server);
        platform::ui::SetCurrent(nullptr);
        return result;
    } catch (...) {
        platform::ui::SetCurrent(nullptr);
        return "";
    }
}

}  // namespace com_server
