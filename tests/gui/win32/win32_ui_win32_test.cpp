// The Win32 Ui on a real (Wine) window system: a form with every control kind that needs no file
// system, shown modally and driven from a second thread by class and text, keys through the input
// queue; message boxes by their buttons; DoEvents and the wait cursor. A screenshot of the form is
// kept in the artifact directory.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/win32/wide_text.h"
#include "platform/ui/win32/win32_ui.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/win32_driver.h"

namespace {

using namespace platform::ui;
namespace drv = testlib;

class TestForm : public Form {
 public:
    Label lblTitle{*this, "lblTitle"};
    TextBox txtName{*this, "txtName"};
    TextBox txtLocked{*this, "txtLocked"};
    Frame fraChoice{*this, "fraChoice"};
    OptionButton optA{*this, "optA"};
    OptionButton optB{*this, "optB"};
    CommandButton cmdCancel{*this, "cmdCancel"};
    CommandButton cmdOK{*this, "cmdOK"};
    ProgressBar pgs{*this, "pgs"};
    Image img{*this, "img"};
    Line lin{*this, "lin"};
    ListView lvw{*this, "lvw"};
    TabStrip tabs{*this, "tabs"};

    std::string pressed;
    std::atomic<int> close_requests{0};
    bool refuse_close = false;

    TestForm() : Form("FTest") {
        SetCaption("Prüfung – Übersicht");
        SetClientSize(7200, 5400);
        img.Place(nullptr, 120, 120, 1200, 4200);
        lblTitle.Place(nullptr, 1440, 120, 3000, 240);
        lblTitle.SetCaption("Größe der Übung: äöü ß");
        txtName.Place(nullptr, 1440, 480, 3000, 300);
        txtName.SetTabIndex(0);
        txtLocked.Place(nullptr, 1440, 900, 3000, 300);
        txtLocked.SetText("fest");
        txtLocked.SetLocked(true);
        txtLocked.SetTabIndex(1);
        fraChoice.Place(nullptr, 1440, 1320, 4200, 900);
        fraChoice.SetCaption("Wählen");
        optA.Place(&fraChoice, 120, 300, 1900, 300);
        optA.SetCaption("Erste Möglichkeit");
        optA.SetTabIndex(2);
        optA.SetValue(true);
        optB.Place(&fraChoice, 2100, 300, 1900, 300);
        optB.SetCaption("Zweite");
        optB.SetTabIndex(3);
        optB.on_click = [this] {
            pgs.SetValue(75);
            fraChoice.SetCaption("Gewählt: Zweite");
        };
        pgs.Place(nullptr, 1440, 2400, 4200, 240);
        lin.Set(1440, 2760, 5640, 2760, Line::Colour::kButtonShadow);
        lvw.Place(nullptr, 1440, 2880, 4200, 900);
        lvw.column_headers = {{"Spalte Ä", ""}, {"Spalte Ö", ""}};
        lvw.SetTabIndex(6);
        tabs.Place(nullptr, 1440, 3900, 4200, 400);
        tabs.tabs = {{"Erste", ""}, {"Zweite", ""}};
        tabs.SetTabIndex(7);
        cmdCancel.Place(nullptr, 4200, 4800, 1300, 375);
        cmdCancel.SetCaption("Abbrechen");
        cmdCancel.SetCancel(true);
        cmdCancel.SetTabIndex(4);
        cmdCancel.on_click = [this] {
            pressed = "cancel";
            Hide();
        };
        cmdOK.Place(nullptr, 5700, 4800, 1300, 375);
        cmdOK.SetCaption("Übernehmen");
        cmdOK.SetDefault(true);
        cmdOK.SetTabIndex(5);
        cmdOK.on_click = [this] {
            pressed = "ok";
            Hide();
        };
    }

    void Form_QueryUnload(int16_t& cancel, int16_t) override {
        ++close_requests;
        if (refuse_close) cancel = 1;
    }
};

const wchar_t* kTitle = L"Prüfung – Übersicht";

int Px(int twips) {
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return MulDiv(twips, dpi, 1440);
}

// Runs `drive` on a second thread while the form is shown modally on this one; failures of the
// driver are recorded by gtest from there too.
void ShowAndDrive(Ui& ui, Form& form, const std::function<void()>& drive) {
    drv::ShowWhileDriving([&] { ui.ShowModal(form); }, drive, win32::kFormWindowClass);
}

TEST(Win32UiTest, TheFormShowsEveryControlAndTakesKeysInTabOrder) {
    win32::Win32Ui ui;
    TestForm form;
    std::wstring order;
    ShowAndDrive(ui, form, [&] {
        drv::Window top = drv::WaitForTopLevel(win32::kFormWindowClass, kTitle);
        ASSERT_NE(top, nullptr) << "the form window never showed";
        drv::Activate(top);
        drv::Window name = drv::Child(top, L"Edit", L"");
        drv::Window locked = drv::Child(top, L"Edit", L"fest");
        drv::Window opt_a = drv::Child(top, L"Button", L"Erste Möglichkeit");
        drv::Window opt_b = drv::Child(top, L"Button", L"Zweite");
        drv::Window ok = drv::Child(top, L"Button", L"Übernehmen");
        drv::Window cancel = drv::Child(top, L"Button", L"Abbrechen");
        drv::Window frame = drv::Child(top, L"Button", L"Wählen");
        drv::Window bar = drv::Children(top, L"msctls_progress32").at(0);
        ASSERT_NE(drv::Child(top, L"Static", L"Größe der Übung: äöü ß"), nullptr);
        for (drv::Window w : {name, locked, opt_a, opt_b, ok, cancel, frame}) ASSERT_NE(w, nullptr);
        EXPECT_EQ(drv::Children(top, L"SysListView32").size(), 1u);
        EXPECT_EQ(drv::Children(top, L"SysTabControl32").size(), 1u);
        // Twips become pixels by the screen's DPI; the client area is the form's.
        std::vector<int> r = drv::Rect(ok);
        EXPECT_EQ(r[2], Px(1300));
        EXPECT_EQ(r[3], Px(375));
        RECT client;
        GetClientRect(top, &client);
        EXPECT_EQ(client.right, Px(7200));
        EXPECT_EQ(client.bottom, Px(5400));

        // What the user sees at a control's centre is that control: contents lie over their frame.
        for (drv::Window w : {opt_a, opt_b, name, ok}) {
            std::vector<int> at = drv::Rect(w);
            EXPECT_EQ(WindowFromPoint(POINT{at[0] + at[2] / 2, at[1] + at[3] / 2}), w) << drv::Text(w).size();
        }

        // The first control in tab order has the focus; typing goes into the model.
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Focused(top) == name; }));
        drv::Type(L"Zähler");
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Text(name) == L"Zähler"; }));
        // Tab visits the reachable controls by TabIndex; of the option group only the selected one.
        for (int i = 0; i < 7; ++i) {
            drv::Window before = drv::Focused(top);
            drv::PressKey(VK_TAB);
            ASSERT_TRUE(drv::WaitFor([&] { return drv::Focused(top) != before; })) << "Tab did not move";
            order += drv::Text(drv::Focused(top)) + L"|";
        }
        // A locked box takes the focus but not the user's typing.
        drv::PressKey(VK_TAB);
        ASSERT_TRUE(drv::WaitFor([&] { return drv::Focused(top) == locked; }));
        drv::Type(L"x");
        // Down among the options selects the next one and runs its handler (model to window).
        drv::PressKey(VK_TAB);
        ASSERT_TRUE(drv::WaitFor([&] { return drv::Focused(top) == opt_a; }));
        drv::PressKey(VK_DOWN);
        EXPECT_TRUE(drv::WaitFor([&] { return SendMessageW(opt_b, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Text(frame) == L"Gewählt: Zweite"; }));
        EXPECT_EQ(SendMessageW(opt_a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 75000);
        EXPECT_EQ(drv::Focused(top), opt_b);
        drv::PressKey(VK_TAB, /*shift=*/true);
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Focused(top) == locked; }));
        EXPECT_EQ(drv::Text(locked), L"fest");

        EXPECT_TRUE(drv::SaveScreenshot(top, testlib::ArtifactDir() + "/win32-form.bmp"));
        // Return presses the default button, wherever the focus is (not on a button).
        drv::PressKey(VK_RETURN);
    });
    EXPECT_EQ(order, L"fest|Erste Möglichkeit|Abbrechen|Übernehmen|||Zähler|");
    EXPECT_EQ(form.pressed, "ok");
    EXPECT_EQ(form.txtName.Text(), "Zähler");
    EXPECT_EQ(form.txtLocked.Text(), "fest");
    EXPECT_TRUE(form.optB.Value());
    EXPECT_FALSE(form.Shown());
}

TEST(Win32UiTest, TheFormIsModalOverItsHostAndTheCloseBoxAsksTheForm) {
    win32::Win32Ui ui;
    HWND host = CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    SetActiveWindow(host);
    TestForm form;
    form.refuse_close = true;
    ShowAndDrive(ui, form, [&] {
        drv::Window top = drv::WaitForTopLevel(win32::kFormWindowClass, kTitle);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(GetWindow(top, GW_OWNER), host);
        EXPECT_FALSE(drv::Enabled(host));
        // A refused close leaves the form up.
        PostMessageW(top, WM_CLOSE, 0, 0);
        EXPECT_TRUE(drv::WaitFor([&] { return form.close_requests.load() == 1; }));
        EXPECT_TRUE(drv::Visible(top));
        drv::Activate(top);
        drv::PressKey(VK_ESCAPE);  // the cancel button
    });
    EXPECT_EQ(form.pressed, "cancel");
    EXPECT_TRUE(IsWindowEnabled(host));
    DestroyWindow(host);

    // Allowed, the close box unloads the form; Escape without a cancel button is the close box.
    TestForm plain;
    plain.cmdCancel.SetCancel(false);
    ShowAndDrive(ui, plain, [&] {
        drv::Window top = drv::WaitForTopLevel(win32::kFormWindowClass, kTitle);
        ASSERT_NE(top, nullptr);
        drv::Activate(top);
        drv::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(plain.close_requests.load(), 1);
    EXPECT_EQ(plain.pressed, "");
    EXPECT_FALSE(plain.Loaded());
}

// A move to a monitor of another DPI (WM_DPICHANGED, with the window rectangle the system suggests):
// every control is placed and sized again from its twips at the new DPI, the client area follows and
// the text is drawn in a font of the new size; back on the first monitor all is as it was.
TEST(Win32UiTest, TheFormIsLaidOutAgainWhenItsDpiChanges) {
    win32::Win32Ui ui;
    TestForm form;
    struct Seen {
        int ok_left, ok_width, ok_height, client_width, client_height, font_height;
    };
    std::vector<Seen> seen;
    ShowAndDrive(ui, form, [&] {
        drv::Window top = drv::WaitForTopLevel(win32::kFormWindowClass, kTitle);
        ASSERT_NE(top, nullptr);
        drv::Window ok = drv::Child(top, L"Button", L"Übernehmen");
        ASSERT_NE(ok, nullptr);
        auto look = [&] {
            POINT at{0, 0};
            MapWindowPoints(ok, top, &at, 1);
            RECT client{}, button{};
            GetClientRect(top, &client);
            GetClientRect(ok, &button);
            LOGFONTW font{};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(ok, WM_GETFONT, 0, 0)), sizeof font, &font);
            seen.push_back({static_cast<int>(at.x), static_cast<int>(button.right),
                            static_cast<int>(button.bottom), static_cast<int>(client.right),
                            static_cast<int>(client.bottom), std::abs(static_cast<int>(font.lfHeight))});
        };
        look();
        for (UINT dpi : {192u, 96u}) {
            std::vector<int> r = drv::Rect(top);
            RECT suggested{r[0], r[1], r[0] + MulDiv(r[2], static_cast<int>(dpi), 96),
                           r[1] + MulDiv(r[3], static_cast<int>(dpi), 96)};
            SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            look();
        }
        drv::Activate(top);
        drv::PressKey(VK_ESCAPE);
    });
    ASSERT_EQ(seen.size(), 3u);
    const Seen& before = seen[0];
    const Seen& doubled = seen[1];
    auto at192 = [](int twips) { return MulDiv(twips, 192, 1440); };
    EXPECT_EQ(doubled.client_width, at192(7200));
    // Not exactly: the window is sized for a caption and frame at the new DPI, which a message sent
    // on a monitor that stays at its own DPI (as here) leaves as they were; the form is never cut off.
    EXPECT_GE(doubled.client_height, at192(5400));
    EXPECT_EQ(doubled.ok_width, at192(1300));
    EXPECT_EQ(doubled.ok_height, at192(375));
    EXPECT_NEAR(doubled.ok_left, 2 * before.ok_left, 2);
    EXPECT_NEAR(doubled.font_height, 2 * before.font_height, 1);
    const Seen& back = seen[2];
    EXPECT_EQ(std::vector<int>({back.ok_left, back.ok_width, back.ok_height, back.client_width,
                                back.client_height, back.font_height}),
              std::vector<int>({before.ok_left, before.ok_width, before.ok_height, before.client_width,
                                before.client_height, before.font_height}));
}

TEST(Win32UiTest, MessageBoxesHaveTheStylesButtonsTitleAndDefault) {
    win32::Win32Ui ui;
    struct Case {
        int32_t style;
        std::string title;
        const wchar_t* shown_title;
        std::vector<int> buttons;
        int key;    // pressed, or 0
        int click;  // button clicked when no key
        MsgBoxResult answer;
    };
    const Case kCases[] = {
        {kYesNoCancel | kQuestion | kDefaultButton2,
         "Frage",
         L"Frage",
         {IDYES, IDNO, IDCANCEL},
         VK_RETURN,
         0,
         kNo},
        {kOkCancel | kExclamation, "", L"OVSClientServerToSingle", {IDOK, IDCANCEL}, VK_ESCAPE, 0, kCancel},
        {kAbortRetryIgnore | kCritical | kDefaultButton3,
         "Fehler",
         L"Fehler",
         {IDABORT, IDRETRY, IDIGNORE},
         VK_RETURN,
         0,
         kIgnore},
        {kYesNo | kInformation, "Übung", L"Übung", {IDYES, IDNO}, 0, IDYES, kYes},
        {kOkOnly, "Hinweis", L"Hinweis", {IDOK}, VK_RETURN, 0, kOk},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.style);
        std::wstring text;
        MsgBoxResult answer = kOk;
        auto drive = [&] {
            drv::Window box = drv::WaitForTopLevel(L"#32770", c.shown_title);
            ASSERT_NE(box, nullptr) << "no box";
            for (int id = IDOK; id <= IDNO; ++id) {
                bool wanted = std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end();
                EXPECT_EQ(drv::ChildById(box, id) != nullptr, wanted) << "button " << id;
            }
            for (drv::Window s : drv::Children(box, L"Static")) {
                if (drv::Text(s).find(L"Datei") != std::wstring::npos) text = drv::Text(s);
            }
            drv::Activate(box);
            if (c.key != 0) {
                drv::PressKey(c.key);
            } else {
                drv::Click(drv::ChildById(box, c.click));
            }
        };
        drv::ShowWhileDriving(
            [&] { answer = ui.MsgBox("Datei „Übung.vbp“ fehlt.\rZweite Zeile", c.style, c.title); }, drive,
            win32::kFormWindowClass);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(text, L"Datei „Übung.vbp“ fehlt.\r\nZweite Zeile");
    }
}

TEST(Win32UiTest, DoEventsRunsWhatIsPendingAndTheHourglassIsTheWaitCursor) {
    win32::Win32Ui ui;
    HWND check = CreateWindowExW(0, L"BUTTON", L"x", BS_CHECKBOX | WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(check, nullptr);
    PostMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ui.DoEvents();
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A quit request is left for the outermost loop.
    PostQuitMessage(3);
    ui.DoEvents();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(check);

    ui.SetMousePointer(kHourglass);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(ui.GetMousePointer(), kHourglass);
    ui.SetMousePointer(kDefault);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

// The end box offers the report; when the shell starts nothing for it the caller is told so and says it
// itself (message 2016): no box of the shell's own stands in the way. A report that opens is the
// script test's.
TEST(Win32UiTest, ADocumentNothingOpensIsReportedWithoutABoxOfTheShells) {
    win32::Win32Ui ui;
    EXPECT_TRUE(ui.CanOpenDocuments());
    testlib::TempDir tmp;
    const std::string dir =
        win32::Utf8(std::filesystem::absolute(testlib::Utf8Path(tmp.path())).make_preferred().wstring());
    testlib::WriteText(dir + "\\Bericht.ovsunbekannt", "x");  // a kind no program is registered for
    for (const std::string& path : {dir + "\\Fehlt.txt", dir + "\\Bericht.ovsunbekannt"}) {
        SCOPED_TRACE(path);
        bool opened = true, box = false;
        drv::ShowWhileDriving([&] { opened = ui.OpenDocument(path); },
                              [&] {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(500));
                                  box = !drv::TopLevels(L"#32770").empty();
                              },
                              win32::kFormWindowClass);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(box);
    }
}

}  // namespace
