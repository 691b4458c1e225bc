// The wizard's boxes in the Win32 GUI under Wine: a failed setup with its cause as a second
// paragraph, the question before replacing files with the question icon, and the end box of a run
// with warnings with the warning icon, the status line cut short and its whole text in a tooltip.
// Pictures of each box are kept in the artifact directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "entry/Connect.h"
#include "platform/ui/win32/wide_text.h"
#include "platform/ui/win32/win32_ui.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/win32_driver.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

// Last: its HKEY_* macros would replace the product's constants of the same names.
#include <windows.h>

// After windows.h, whose types it uses.
#include <commctrl.h>

namespace {

namespace drv = testlib;
using platform::ui::win32::kFormWindowClass;
using platform::ui::win32::Utf8;

drv::Window TopBox() {
    drv::Window box = FindWindowW(L"#32770", nullptr);
    return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

// The system icon a message box shows: its static icon control holds the shared icon.
std::string IconOf(drv::Window box) {
    HWND icon = nullptr;
    for (drv::Window s : drv::Children(box, L"Static")) {
        if ((GetWindowLongPtrW(s, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(s)) icon = s;
    }
    if (icon == nullptr) return "none";
    auto shown = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    if (shown == LoadIconW(nullptr, IDI_QUESTION)) return "question";
    if (shown == LoadIconW(nullptr, IDI_WARNING)) return "warning";
    if (shown == LoadIconW(nullptr, IDI_ERROR)) return "error";
    if (shown == LoadIconW(nullptr, IDI_INFORMATION)) return "information";
    return "other";
}

// For EnumThreadWindows: the text of the first tool of a tooltip window, into the std::wstring at `out`.
BOOL CALLBACK ReadTooltip(HWND w, LPARAM out) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (std::wstring(cls) != TOOLTIPS_CLASSW) return TRUE;
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    wchar_t text[512] = {};
    info.lpszText = text;
    if (SendMessageW(w, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info))) {
        SendMessageW(w, TTM_GETTEXTW, 0, reinterpret_cast<LPARAM>(&info));
        *reinterpret_cast<std::wstring*>(out) = text;
    }
    return TRUE;
}

struct SeenBox {
    std::wstring title, text;
    std::string icon;
};

class Win32WizardBoxesTest : public testlib::WizardTest {
 protected:
    // Runs the entry for Client/`client` and Server with the wizard filled for `single_path`; the
    // start button pressed, every box recorded, pictured as `shot` (the first one) and answered with
    // `answer`; `at_box` sees the wizard behind the first box.
    std::string Run(const std::string& client, const std::string& single_path, const std::string& shot,
                    int answer, const std::function<void(drv::Window wizard)>& at_box = {}) {
        platform::ui::win32::Win32Ui ui;
        std::string result;
        auto drive = [&] {
            ASSERT_TRUE(drv::WaitFor([] { return !drv::TopLevels(kFormWindowClass).empty() || TopBox(); }));
            if (!drv::TopLevels(kFormWindowClass).empty()) {
                drv::Window wizard = drv::TopLevels(kFormWindowClass).front();
                drv::Activate(wizard);
                // The two lowest fields are the single project's name and directory: typed as a user does.
                std::vector<drv::Window> edits = drv::Children(wizard, L"Edit");
                std::sort(edits.begin(), edits.end(),
                          [](drv::Window a, drv::Window b) { return drv::Rect(a)[1] < drv::Rect(b)[1]; });
                ASSERT_EQ(edits.size(), 6u);
                for (const auto& [field, text] :
                     {std::pair{edits[4], std::string("Anlage")}, std::pair{edits[5], single_path}}) {
                    drv::MouseClick(field, 5, 5);
                    ASSERT_TRUE(drv::WaitFor([&] { return drv::Focused(wizard) == field; }));
                    drv::Type(platform::ui::win32::Wide(text));
                    ASSERT_TRUE(
                        drv::WaitFor([&] { return drv::Text(field) == platform::ui::win32::Wide(text); }));
                }
                drv::Click(drv::Child(wizard, L"Button", L"Starten"));
            }
            bool first = true;
            drv::WaitFor([&] {
                if (drv::Window box = TopBox()) {
                    boxes_.push_back({drv::Text(box), drv::BoxText(box), IconOf(box)});
                    if (first) {
                        first = false;
                        drv::SaveScreenshot(box, testlib::ArtifactDir() + "/" + shot);
                        if (at_box && !drv::TopLevels(kFormWindowClass).empty())
                            at_box(drv::TopLevels(kFormWindowClass).front());
                    }
                    drv::Answer(box, answer);
                }
                // After its boxes, a wizard still open is closed by its cancel button.
                if (!first && !TopBox() && !drv::TopLevels(kFormWindowClass).empty()) {
                    drv::Window wizard = drv::TopLevels(kFormWindowClass).front();
                    if (drv::Enabled(wizard)) drv::Click(drv::Child(wizard, L"Button", L"Abbrechen"));
                }
                return drv::TopLevels(kFormWindowClass).empty() && !TopBox();
            });
        };
        drv::ShowWhileDriving(
            [&] {
                Connect connect;
                result = connect.ConvertClientServerToSingle(client, "Server");
            },
            drive, kFormWindowClass);
        return result;
    }
    std::vector<SeenBox> boxes_;
};

TEST_F(Win32WizardBoxesTest, AFailedSetupShowsItsCauseAsASecondParagraph) {
    WriteMachine(testlib::kBase, "Path", "");
    EXPECT_EQ(Run("Client", "C:\\Neu\\Anlage", "win32-box-508-hint.bmp", IDOK), "");
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0].title, L"Information");
    const std::wstring message = L"Die OrvellaStudio Pfad konnte nicht gelesen werden.\r\n\r\n";
    EXPECT_EQ(boxes_[0].text.substr(0, message.size()), message) << Utf8(boxes_[0].text);
    EXPECT_NE(boxes_[0].text.find(L"HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0 in "),
              std::wstring::npos);
    EXPECT_NE(boxes_[0].text.find(L"Templates\\Projects\\Single2"), std::wstring::npos);

    boxes_.clear();
    EXPECT_EQ(Run("Clinet", "C:\\Neu\\Anlage", "win32-box-513-hint.bmp", IDOK), "");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find(
                  L"Die angegebene Client Projekt ist nicht vorhanden.\r\n\r\nKein Projekt 'Clinet'"),
              std::wstring::npos)
        << Utf8(boxes_[0].text);
}

TEST_F(Win32WizardBoxesTest, TheOverwriteQuestionCarriesTheQuestionIconAndNamesTheFiles) {
    for (int i = 1; i <= 14; ++i)
        Touch("C:\\Voll\\Alt" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".frm");
    EXPECT_EQ(Run("Client", "C:\\Voll", "win32-box-506.bmp", IDCANCEL), "");
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0].icon, "question");
    EXPECT_EQ(boxes_[0].title, L"Client/Server Projekt to Single Projekt");
    EXPECT_NE(boxes_[0].text.find(L"Alt10.frm und 4 weitere\r\n"), std::wstring::npos)
        << Utf8(boxes_[0].text);
    EXPECT_NE(boxes_[0].text.find(L"C:\\Voll.backup-JJJJMMTT-HHMMSS"), std::wstring::npos);
    EXPECT_FALSE(fs().FileExists("C:\\Voll\\Anlage.ovs"));
}

TEST_F(Win32WizardBoxesTest, ARunWithWarningsEndsWithTheWarningIconAndTheStatusLineKeepsItsWholeText) {
    WriteRealPair();
    WriteDesignerPair();
    Touch("C:\\Projekte\\Client\\Client.vbp",
          "Type=Exe\r\nForm=FStart.frm\r\nForm=Fehlt.frm\r\nName=\"Client\"\r\n");
    std::wstring tip;
    int label_right = 0, wizard_right = 0;
    auto at_box = [&](drv::Window wizard) {
        drv::SaveScreenshot(wizard, testlib::ArtifactDir() + "/win32-wizard-warnings-status.bmp");
        RECT client;
        GetClientRect(wizard, &client);
        wizard_right = client.right;
        const std::wstring start = platform::ui::win32::Wide("Die Konvertierung wurde mit");
        for (drv::Window s : drv::Children(wizard, L"Static")) {
            const std::wstring text = drv::Text(s);
            if (text.compare(0, start.size(), start) != 0) continue;
            RECT r;
            GetWindowRect(s, &r);
            MapWindowPoints(nullptr, wizard, reinterpret_cast<POINT*>(&r), 2);
            label_right = r.right;
        }
        // The tooltip window is hidden until the mouse rests: look for it among all of this thread's.
        EnumThreadWindows(GetWindowThreadProcessId(wizard, nullptr), ReadTooltip,
                          reinterpret_cast<LPARAM>(&tip));
    };
    EXPECT_EQ(Run("Client", "C:\\Neu\\Anlage", "win32-box-end-warnings.bmp", IDNO, at_box), "Anlage");
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0].icon, "warning");
    EXPECT_EQ(boxes_[0].text.rfind(L"Die Konvertierung wurde mit 1 Warnungen abgeschlossen", 0), 0u)
        << Utf8(boxes_[0].text);
    EXPECT_EQ(
        tip,
        L"Die Konvertierung wurde mit 1 Warnungen abgeschlossen; übersprungene Einträge stehen im Bericht.");
    EXPECT_GT(label_right, 0);
    EXPECT_LT(label_right, wizard_right);
}

}  // namespace
