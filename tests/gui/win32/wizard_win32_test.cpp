// The wizard in the Win32 GUI under Wine, opened by the entry with a registered pair: its controls
// found by class and text, the picker opened from the directory button and driven by a click, the
// run started and finished, the message boxes answered (the report is not opened), the result
// returned. Screenshots of the
// wizard, the picker and the wizard behind the closing box are kept in the artifact directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entry/Connect.h"
#include "platform/ui/win32/file_list_views.h"
#include "platform/ui/win32/wide_text.h"
#include "platform/ui/win32/win32_ui.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/win32_driver.h"
#include "testlib/product/wizard_fixture.h"

// Last: its HKEY_* macros would replace the product's constants of the same names.
#include <windows.h>

namespace {

namespace drv = testlib;
using platform::ui::win32::kFormWindowClass;
using platform::ui::win32::Utf8;

std::vector<drv::Window> FormWindows() { return drv::TopLevels(kFormWindowClass); }

drv::Window TopBox() {
    drv::Window box = FindWindowW(L"#32770", nullptr);
    return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

class Win32WizardTest : public testlib::WizardTest {};

TEST_F(Win32WizardTest, TheWizardOpensWithThePairThePickerChoosesAndARunCompletes) {
    WriteRealPair();
    Touch("C:\\Projekte\\Client\\Client.vbp", "Type=Exe\r\nName=\"Client\"\r\n");
    Touch("C:\\Projekte\\Server\\Server.vbp", "Type=Exe\r\nName=\"Server\"\r\n");
    std::filesystem::create_directories(testlib::Utf8Path(Host("C:\\Projekte\\Anlage_Süd")));
    WriteUser(testlib::kBase, "DefaultProjectsPath", "C:\\Projekte");
    platform::ui::win32::Win32Ui ui;
    platform::ui::win32::EnableFileListViews();

    std::map<std::string, std::wstring> seen;
    std::vector<std::wstring> boxes;
    std::string result;
    auto drive = [&] {
        ASSERT_TRUE(drv::WaitFor([] { return FormWindows().size() == 1; })) << "no wizard";
        drv::Window wizard = FormWindows().front();
        drv::Activate(wizard);
        seen["title"] = drv::Text(wizard);
        for (const wchar_t* text : {L"Client-Projekt", L"Server-Projekt", L"Single-Projekt"})
            EXPECT_NE(drv::Child(wizard, L"Static", text), nullptr) << Utf8(text);
        drv::Window start = drv::Child(wizard, L"Button", L"Starten");
        ASSERT_NE(start, nullptr);
        EXPECT_NE(drv::Child(wizard, L"Button", L"Abbrechen"), nullptr);
        EXPECT_NE(drv::Child(wizard, L"Button", L"Client Daten erhalten"), nullptr);
        EXPECT_NE(drv::Child(wizard, L"Edit", L"Client"), nullptr);
        EXPECT_NE(drv::Child(wizard, L"Edit", L"C:\\Projekte\\Server"), nullptr);
        RECT client;
        GetClientRect(wizard, &client);
        seen["size"] = std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom);
        EXPECT_TRUE(drv::SaveScreenshot(wizard, testlib::ArtifactDir() + "/win32-wizard.bmp"));

        // The directory button opens the picker over the wizard.
        drv::Window folder = drv::PictureButton(wizard, L"...");  // the folder picture, or "..."
        ASSERT_NE(folder, nullptr) << "no directory button";
        seen["folder picture"] =
            (GetWindowLongPtrW(folder, GWL_STYLE) & BS_ICON) != 0 ? L"icon" : drv::Text(folder);
        drv::Click(folder);
        ASSERT_TRUE(drv::WaitFor([] { return FormWindows().size() == 2; })) << "no picker";
        drv::Window picker = FormWindows().front() == wizard ? FormWindows().back() : FormWindows().front();
        EXPECT_EQ(GetWindow(picker, GW_OWNER), wizard);
        EXPECT_FALSE(drv::Enabled(wizard));
        drv::Activate(picker);
        seen["picker"] = drv::Text(picker);
        drv::Window list = drv::Children(picker, L"ListBox").at(0);
        drv::Window field = drv::Children(picker, L"Edit").at(0);
        seen["picker drive"] = drv::Text(drv::Children(picker, L"ComboBox").at(0)).substr(0, 2);
        EXPECT_TRUE(drv::SaveScreenshot(picker, testlib::ArtifactDir() + "/win32-picker-over-wizard.bmp"));
        auto rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        ASSERT_EQ(rows, 5);  // C:\, Projekte, then Anlage_Süd, Client, Server
        wchar_t text[64] = {};
        SendMessageW(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), L"Anlage_Süd");
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
        drv::MouseClick(list, item.left + 5, (item.top + item.bottom) / 2);
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Text(field) == L"C:\\Projekte\\Anlage_Süd"; }));
        drv::Click(drv::Child(picker, L"Button", L"OK"));
        ASSERT_TRUE(drv::WaitFor([] { return FormWindows().size() == 1; })) << "the picker stayed";
        EXPECT_TRUE(drv::Enabled(wizard));
        seen["single path"] = drv::Text(drv::Child(wizard, L"Edit", L"C:\\Projekte\\Anlage_Süd"));
        EXPECT_NE(drv::Child(wizard, L"Edit", L"Anlage_Süd"), nullptr) << "no name proposed";

        // The run: every box answered, until the wizard is gone.
        drv::Click(start);
        bool shot = false;
        EXPECT_TRUE(drv::WaitFor([&] {
            if (drv::Window box = TopBox()) {
                std::wstring text = drv::Text(box) + L": " + drv::BoxText(box);
                if (boxes.empty() || boxes.back() != text) boxes.push_back(text);
                if (!shot && !FormWindows().empty()) {
                    shot = drv::SaveScreenshot(FormWindows().back(),
                                               testlib::ArtifactDir() + "/win32-wizard-after-run.bmp");
                    drv::SaveScreenshot(box, testlib::ArtifactDir() + "/win32-end-box.bmp");
                }
                // The end box asks whether to open the report: not here (the script test opens it).
                drv::Answer(box, IDNO);
            }
            return FormWindows().empty();
        })) << "the wizard did not close";
    };
    drv::ShowWhileDriving(
        [&] {
            Connect connect;
            result = connect.ConvertClientServerToSingle("Client", "Server");
        },
        drive, kFormWindowClass);
    EXPECT_EQ(seen["size"], L"639x374");         // 9585 x 5610 twips at 96 dpi
    EXPECT_EQ(seen["folder picture"], L"icon");  // the system's folder icon, not the "..." without one
    EXPECT_EQ(seen["picker"], L"Verzeichnis auswählen");
    EXPECT_EQ(seen["picker drive"], L"c:");
    EXPECT_EQ(seen["single path"], L"C:\\Projekte\\Anlage_Süd");
    ASSERT_EQ(boxes.size(), 1u) << Utf8(boxes[0]);
    EXPECT_EQ(boxes.back().substr(0, 6), L"Info: ");
    EXPECT_NE(boxes.back().find(L"Der Konvertierung dauerte ca."), std::wstring::npos) << Utf8(boxes.back());
    EXPECT_NE(boxes.back().find(L"Möchten Sie den Bericht jetzt öffnen?"), std::wstring::npos)
        << Utf8(boxes.back());
    EXPECT_EQ(result, "Anlage_Süd");  // registered
    EXPECT_TRUE(fs().FileExists("C:\\Projekte\\Anlage_Süd\\Anlage_Süd.vbg"));
}

}  // namespace
