// The directory picker in the Win32 GUI over the native file system: the drive list and the directory
// list filled from the real drives and folders, the list driven by keys and mouse presses through its
// window, the chosen directory returned. A screenshot of the picker is kept in the artifact directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/registry/settings_registry.h"
#include "platform/ui/win32/file_list_views.h"
#include "platform/ui/win32/wide_text.h"
#include "platform/ui/win32/win32_ui.h"
#include "support/MGlobalVars.h"
#include "support/MResource.h"
#include "support/MResourceTable.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/win32_driver.h"
#include "wizard/FVerzeichnisAuswahl.h"

// Last: its HKEY_* macros would replace the product's constants of the same names.
#include <windows.h>

namespace {

namespace drv = testlib;
using platform::ui::win32::Wide;

std::wstring Row(drv::Window list, int row) {
    auto n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (n == LB_ERR) return L"<no row " + std::to_wstring(row) + L">";
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

int RowOf(drv::Window list, const std::wstring& text) {
    auto n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        if (Row(list, i) == text) return i;
    }
    return -1;
}

TEST(Win32PickerTest, KeysAndClicksInTheDirectoryListChooseANativeDirectory) {
    testlib::TempDir tmp;
    // The native path of the temporary directory, as the user's drive shows it ("Z:\...\t-1").
    std::string base = std::filesystem::absolute(testlib::Utf8Path(tmp.path())).make_preferred().string();
    std::string projects = base + "\\Projekte";
    for (const char* sub : {"Anlage_Süd", "Bestand"})
        std::filesystem::create_directories(testlib::Utf8Path(projects + "\\" + sub));

    // A settings file of its own: the user's default projects folder in the machine's registry
    // would take the picker elsewhere.
    platform::registry::SettingsRegistry::SetStorePathOption(tmp.File("registry.reg"));
    platform::ui::win32::Win32Ui ui;
    platform::ui::win32::EnableFileListViews();
    MGlobalVars::ResetGlobals();
    FVerzeichnisAuswahl::ResetInstance();
    // The German texts, as the wizard loads them before it opens the picker.
    MResource::SelectLanguage(1031);
    MResourceTable::FillMessageTable();
    MGlobalVars::gsSelectedPath = projects;
    FVerzeichnisAuswahl& picker = FVerzeichnisAuswahl::Instance();
    std::wstring drive_text, after_down, after_right, after_left, after_click, subdirs;
    auto drive = [&] {
        drv::Window top = drv::WaitForTopLevel(platform::ui::win32::kFormWindowClass, L"");
        ASSERT_NE(top, nullptr) << "the picker never showed";
        drv::Activate(top);
        drv::Window drives = drv::Children(top, L"ComboBox").at(0);
        drv::Window list = drv::Children(top, L"ListBox").at(0);
        drv::Window field = drv::Children(top, L"Edit").at(0);
        drive_text = drv::Text(drives);
        EXPECT_EQ(drv::Text(field), Wide(projects));
        // The chain from the drive's root down to Projekte, then its subdirectories.
        auto rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        ASSERT_GE(rows, 3);
        subdirs = Row(list, rows - 2) + L"|" + Row(list, rows - 1);
        EXPECT_EQ(Row(list, rows - 3), L"Projekte");
        EXPECT_TRUE(drv::SaveScreenshot(top, testlib::ArtifactDir() + "/win32-picker.bmp"));

        // Keys reach the list model through the list's window; the path field follows on release.
        int projekte_row = rows - 3;
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(projekte_row),
                     reinterpret_cast<LPARAM>(&item));
        SetFocus(nullptr);
        drv::MouseClick(list, item.left + 5, (item.top + item.bottom) / 2);  // Projekte: stays there
        ASSERT_TRUE(drv::WaitFor([&] { return drv::Focused(top) == list; }))
            << "the click did not focus the list";
        drv::PressKey(VK_DOWN);
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Text(field) == Wide(projects + "\\Anlage_Süd"); }));
        after_down = drv::Text(field);
        drv::PressKey(VK_RIGHT);  // opens the selected directory
        EXPECT_TRUE(drv::WaitFor([&] { return RowOf(list, L"Bestand") < 0; }));
        after_right = Row(list, static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) - 1);
        drv::PressKey(VK_LEFT);  // up again, the directory just left selected
        EXPECT_TRUE(drv::WaitFor([&] { return RowOf(list, L"Bestand") >= 0; }));
        after_left = drv::Text(field);
        // One click on a subdirectory opens it and puts it in the field.
        int row = RowOf(list, L"Bestand");
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        drv::MouseClick(list, item.left + 5, (item.top + item.bottom) / 2);
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Text(field) == Wide(projects + "\\Bestand"); }));
        after_click = drv::Text(field);
        drv::Window ok = drv::Child(top, L"Button", L"OK");
        ASSERT_NE(ok, nullptr);
        drv::Click(ok);
        EXPECT_TRUE(drv::WaitFor([&] { return !IsWindow(top); })) << "OK did not close the picker";
    };
    drv::ShowWhileDriving([&] { ui.ShowModal(picker); }, drive, platform::ui::win32::kFormWindowClass);
    EXPECT_EQ(drive_text.substr(0, 2), Wide(base.substr(0, 1)) == L"Z" ? L"z:" : Wide(base.substr(0, 2)));
    EXPECT_EQ(subdirs, L"Anlage_Süd|Bestand");
    EXPECT_EQ(after_down, Wide(projects + "\\Anlage_Süd"));
    EXPECT_EQ(after_right, L"Anlage_Süd");
    EXPECT_EQ(after_left, Wide(projects + "\\Anlage_Süd"));
    EXPECT_EQ(after_click, Wide(projects + "\\Bestand"));
    EXPECT_EQ(MGlobalVars::gsSelectedPath, projects + "\\Bestand");
    FVerzeichnisAuswahl::ResetInstance();
    platform::registry::SettingsRegistry::SetStorePathOption("");
}

}  // namespace
