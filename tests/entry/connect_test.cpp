// Tests of the entry: the projects' lookup with messages 513 and 514, the wizard shown or not, and
// the result handed back.
#include "entry/Connect.h"

#include <gtest/gtest.h>

#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::WizardTest;

class ConnectTest : public WizardTest {};

TEST_F(ConnectTest, ProjectsAreLookedUpClientFirstAndAMissingOneStopsWithItsMessage) {
    MakeProject("Leer", "C:\\Projekte\\Leer");
    WriteMachine(std::string(testlib::kProjects) + "\\OhneDatei", "Path", "C:\\Projekte\\Leer");
    WriteMachine(std::string(testlib::kProjects) + "\\OhnePfad", "Path", "");
    const std::string k513 = "Die angegebene Client Projekt ist nicht vorhanden.";
    const std::string k514 = "Die angegebene Server Projekt ist nicht vorhanden.";
    struct Case {
        const char* client;
        const char* server;
        std::vector<std::string> boxes;
        bool shown;
        std::string hint;  // below the box's message: the name looked up and where
    };
    const std::string kKey =
        "(gesucht unter HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\";
    const std::string kLeer =
        "in " + tmp_.File("registry.reg") +
        " nennt \"Path\"=\"C:\\Projekte\\Leer\", aber C:\\Projekte\\Leer\\OhneDatei.ovs ist nicht vorhanden";
    const Case kCases[] = {
        // client       server        boxes    wizard   why
        {"Fehlt",
         "Server",
         {k513},
         false,
         "Kein Projekt 'Fehlt' mit einem Wert \"Path\" ist in"},    // not registered;
                                                                    // the server is not looked up
        {"Fehlt", "Fehlt2", {k513}, false, kKey + "Fehlt)"},        // only the client's message
        {"OhnePfad", "Server", {k513}, false, kKey + "OhnePfad)"},  // an empty "Path" counts as missing
        {"OhneDatei", "Server", {k513}, false, kLeer},  // registered, but no database named after the project
        {"Client", "Fehlt", {k514}, false, kKey + "Fehlt)"},
        {"Client", "OhneDatei", {k514}, false, kLeer},
        {"Client", "Server", {}, true, ""},
        {"Client", "Client", {}, true, ""},  // the same project in both groups
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.client) + " / " + c.server);
        platform::ui::ScriptedUi ui;
        std::string fields;
        ui.OnShow("FCentral", [&](platform::ui::Form& f) {
            auto& frm = static_cast<FCentral&>(f);
            fields = frm.txtClientName.Text() + "|" + frm.txtClientPath.Text() + "|" +
                     frm.txtServerName.Text() + "|" + frm.txtServerPath.Text();
            frm.cmdCancel.Click();
        });
        MGlobalVars::gsConvertResult = "alt";
        Connect connect;
        EXPECT_EQ(connect.ConvertClientServerToSingle(c.client, c.server), "");
        EXPECT_EQ(ui.texts(), c.boxes);
        for (const auto& box : ui.boxes()) {
            EXPECT_EQ(box.style, platform::ui::kOkOnly);
            EXPECT_EQ(box.title, "Information");
            EXPECT_NE(box.hint.find(c.hint), std::string::npos) << box.hint;
            EXPECT_NE(box.hint.find(tmp_.File("registry.reg")), std::string::npos) << box.hint;
        }
        EXPECT_EQ(ui.shown().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            std::string dir = std::string("C:\\Projekte\\") + c.client;
            EXPECT_EQ(fields,
                      std::string(c.client) + "|" + dir + "|" + c.server + "|C:\\Projekte\\" + c.server);
        }
    }
}

TEST_F(ConnectTest, TheWizardStartsLocalisedWithTheClientDataChoicePreset) {
    std::string start, name_label, frame_visible;
    bool client_preset = false;
    ui_.OnShow("FCentral", [&](platform::ui::Form& f) {
        auto& frm = static_cast<FCentral&>(f);
        start = frm.cmdConvert.Caption();
        name_label = frm.lbl(2).Caption() + "/" + frm.lbl(3).Caption();
        client_preset = frm.optClient.Value() && !frm.optServer.Value();
        frame_visible = frm.Caption();
        // The close box outside a run simply closes: no result.
        frm.RequestClose();
    });
    Connect connect;
    EXPECT_EQ(connect.ConvertClientServerToSingle("Client", "Server"), "");
    EXPECT_EQ(start, "Starten");
    EXPECT_EQ(name_label, "Name/Verzeichnis");  // no accelerator marks
    EXPECT_TRUE(client_preset);
    EXPECT_EQ(frame_visible, "Client/Server Projekt to Single Projekt");
    EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(ConnectTest, ALocaleIdThatIsNoNumberStopsTheStartUpAndTheDesignCaptionsStay) {
    WriteMachine(testlib::kBase, "LCID", "Deutsch");
    std::string start;
    ui_.OnShow("FCentral", [&](platform::ui::Form& f) {
        start = static_cast<FCentral&>(f).cmdConvert.Caption();
        static_cast<FCentral&>(f).cmdCancel.Click();
    });
    Connect connect;
    EXPECT_EQ(connect.ConvertClientServerToSingle("Client", "Server"), "");
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "13     Type mismatch");
    EXPECT_EQ(ui_.boxes()[0].title, "InitMe");
    EXPECT_EQ(start, "Konvertieren");
}

}  // namespace
