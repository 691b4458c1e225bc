// testlib/product/wizard_fixture.h
// A machine for the wizard's tests: drive C: mapped to a temporary directory, a registry file of its
// own, an installation directory with its templates, a client and a server project directory, and
// the scripted Ui. Helpers write registry values and read them back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/registry/settings_registry.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/MGlobalVars.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/product/merge_fixtures.h"
#include "testlib/product/small_pair.h"
#include "wizard/FCentral.h"
#include "wizard/FVerzeichnisAuswahl.h"

namespace testlib {

inline constexpr const char* kBase = "Software\\TEMBRAX GmbH\\Orvella\\4.0";
inline constexpr const char* kProjects = "Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects";

// Records every caption the status line takes, in order.
class StatusRecorder : public platform::ui::FormObserver {
 public:
    explicit StatusRecorder(platform::ui::Form& form, const std::string& label = "lblInfo")
        : form_(form), label_(label) {
        form_.SetObserver(this);
    }
    ~StatusRecorder() override { form_.SetObserver(nullptr); }
    void ControlChanged(platform::ui::Control& c, platform::ui::Property p) override {
        if (c.Name() == label_ && p == platform::ui::Property::kCaption) texts.push_back(c.Caption());
    }
    void FormChanged(platform::ui::Property) override {}
    std::vector<std::string> texts;

 private:
    platform::ui::Form& form_;
    std::string label_;
};

class WizardTest : public ::testing::Test {
 public:
    void SetUp() override {
        MGlobalVars::ResetGlobals();
        FVerzeichnisAuswahl::ResetInstance();
        const std::map<char, std::string> drives =
            fs().drives();  // a copy: the iterator must outlive the call
        auto it = drives.find('C');
        saved_c_ = it == drives.end() ? "" : it->second;  // "" unmaps
        std::filesystem::create_directories(Host("C:\\"));
        fs().MapDrive('C', tmp_.File("c"));
        platform::registry::SettingsRegistry::SetStorePathOption(tmp_.File("registry.reg"));
        std::filesystem::create_directories(Host("C:\\Orvella\\Templates\\Projects\\Single2"));
        WriteMachine(kBase, "Path", "C:\\Orvella");
        MakeProject("Client", "C:\\Projekte\\Client");
        MakeProject("Server", "C:\\Projekte\\Server");
    }
    void TearDown() override {
        platform::registry::SettingsRegistry::SetStorePathOption("");
        fs().MapDrive('C', saved_c_);
        FVerzeichnisAuswahl::ResetInstance();
    }

    static platform::fs::FileSystem& fs() { return platform::fs::FileSystem::Instance(); }
    // The host path of a Windows path on drive C:.
    std::string Host(const std::string& windows) const {
        std::string rest = windows.substr(2);
        for (char& ch : rest) {
            if (ch == '\\') ch = '/';
        }
        return tmp_.File("c") + rest;
    }
    void Touch(const std::string& windows, const std::string& text = "x") const {
        std::filesystem::create_directories(std::filesystem::path(Host(windows)).parent_path());
        std::ofstream(Host(windows), std::ios::binary) << text;
    }
    // Registers a project whose directory holds a project database file (not a real database: the
    // entry only looks for the file).
    void MakeProject(const std::string& name, const std::string& dir) {
        Touch(dir + "\\" + name + ".ovs");
        WriteMachine(std::string(kProjects) + "\\" + name, "Path", dir);
    }
    // Replaces the two project files by real project databases made by the engine: a German server
    // and a German/English client sharing a user text and a font ("Standard": Arial 10 on the
    // server, Tahoma 12 in the client).
    void WriteRealPair(const std::function<void(ProjectFixture&, ProjectFixture&)>& adjust = {}) {
        for (const char* n : {"Client", "Server"}) {
            std::filesystem::remove(Host(std::string("C:\\Projekte\\") + n + "\\" + n + ".ovs"));
        }
        ASSERT_TRUE(WriteSmallPair(Host("C:\\Projekte\\Server\\Server.ovs"),
                                   Host("C:\\Projekte\\Client\\Client.ovs"), adjust));
    }
    // Designer project files for both halves, each listing one start form that exists.
    void WriteDesignerPair() {
        for (const char* name : {"Client", "Server"}) {
            std::string dir = std::string("C:\\Projekte\\") + name;
            Touch(dir + "\\" + name + ".vbp",
                  std::string("Type=Exe\r\nForm=FStart.frm\r\nName=\"") + name + "\"\r\n");
            Touch(dir + "\\FStart.frm",
                  "VERSION 5.00\r\nBegin VB.Form FStart\r\nEnd\r\nAttribute VB_Name = \"FStart\"\r\n");
        }
    }
    // The wizard as the entry fills it for Client and Server, with the single project `single_name`
    // in `single_path`.
    static void FillPair(FCentral& frm, const std::string& single_path = "C:\\Neu\\Anlage",
                         const std::string& single_name = "Anlage") {
        frm.EnsureLoaded();
        frm.txtClientName.SetText("Client");
        frm.txtClientPath.SetText("C:\\Projekte\\Client");
        frm.txtServerName.SetText("Server");
        frm.txtServerPath.SetText("C:\\Projekte\\Server");
        frm.txtSinglePath.SetText(single_path);
        frm.txtSingleName.SetText(single_name);
    }
    static void WriteMachine(const std::string& key, const std::string& name, const std::string& value) {
        platform::registry::SettingsRegistry().GetRegistry().WriteValue(platform::registry::kHKeyLocalMachine,
                                                                        key, name, value, 1);
    }
    static void WriteUser(const std::string& key, const std::string& name, const std::string& value) {
        platform::registry::SettingsRegistry().GetRegistry().WriteValue(platform::registry::kHKeyCurrentUser,
                                                                        key, name, value, 1);
    }
    static std::string ReadMachine(const std::string& key, const std::string& name) {
        return platform::registry::SettingsRegistry().GetRegistry().ReadValue(
            platform::registry::kHKeyLocalMachine, key, name, "FEHLER");
    }

    TempDir tmp_;
    std::string saved_c_;
    platform::ui::ScriptedUi ui_;
};

}  // namespace testlib
