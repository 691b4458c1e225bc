// Tests of the drive list and the directory list over a mapped drive.
#include "platform/ui/file_lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/engine/temp_dir.h"

namespace platform::ui {
namespace {

class ListsForm : public Form {
 public:
    ListsForm() : Form("FLists") {}
    DriveListBox drv{*this, "drv"};
    DirListBox dir{*this, "dir"};
};

class FileListsTest : public ::testing::Test {
 protected:
    void SetUp() override {
        for (const char* d : {"Projekte/Anlage1/Bilder", "Projekte/Anlage2", "Projekte/anlage0", "Tools"})
            std::filesystem::create_directories(tmp_.File(d));
        fs_.MapDrive('C', tmp_.path());
        fs_.MapDrive('D', tmp_.File("missing"));
        form_.drv.SetFileSystem(&fs_);
        form_.dir.SetFileSystem(&fs_);
    }
    int ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const platform::Error& e) {
            return e.number();
        }
        return 0;
    }
    testlib::TempDir tmp_;
    platform::fs::FileSystem fs_;
    ListsForm form_;
};

TEST_F(FileListsTest, EntriesAreAddressedByIndexWithAncestorsBelowMinusOne) {
    form_.dir.SetPath("c:\\projekte\\ANLAGE1");
    DirListBox& d = form_.dir;
    EXPECT_EQ(d.Path(), "C:\\Projekte\\Anlage1");  // spelled as the file system spells it
    EXPECT_EQ(d.ListIndex(), -1);
    EXPECT_EQ(d.List(-1), "C:\\Projekte\\Anlage1");
    EXPECT_EQ(d.List(-2), "C:\\Projekte");
    EXPECT_EQ(d.List(-3), "C:\\");
    EXPECT_EQ(d.AncestorCount(), 2);
    ASSERT_EQ(d.ListCount(), 1);
    EXPECT_EQ(d.List(0), "C:\\Projekte\\Anlage1\\Bilder");
    EXPECT_EQ(ErrorOf([&] { d.List(-4); }), 381);
    EXPECT_EQ(ErrorOf([&] { d.List(1); }), 381);
    EXPECT_EQ(d.RowCount(), 4);
    EXPECT_EQ(d.IndexOfRow(0), -3);
    EXPECT_EQ(d.IndexOfRow(3), 0);

    // A directory that does not exist is error 76 and the list stays where it was.
    EXPECT_EQ(ErrorOf([&] { d.SetPath("C:\\Projekte\\Fehlt"); }), 76);
    EXPECT_EQ(d.Path(), "C:\\Projekte\\Anlage1");

    // A drive text moves to that drive's current directory.
    d.SetPath("C:\\Tools");
    d.SetPath("c: [whatever]");
    EXPECT_EQ(d.Path(), "C:\\Tools");
    form_.dir.SetPath("C:\\Projekte");
    ASSERT_EQ(d.ListCount(), 3);  // sorted without regard to case
    EXPECT_EQ(d.List(0), "C:\\Projekte\\anlage0");
    EXPECT_EQ(d.List(2), "C:\\Projekte\\Anlage2");
}

TEST_F(FileListsTest, KeysMoveTheSelectionUnlessConsumedAndTheMouseSelectsFirst) {
    ScriptedUi ui;
    DirListBox& d = form_.dir;
    d.SetPath("C:\\Projekte");
    std::vector<std::string> log;
    d.on_key_down = [&](int16_t& key, int16_t) {
        log.push_back("down " + std::to_string(key));
        if (key == kKeyRight) key = 0;  // consumed
    };
    d.on_key_up = [&](int16_t& key, int16_t) {
        log.push_back("up " + std::to_string(key) + " " + d.List(d.ListIndex()));
    };
    d.on_mouse_down = [&](int16_t button, int16_t, float, float) {
        log.push_back("mouse " + std::to_string(button) + " " + d.List(d.ListIndex()));
    };
    d.PressKey(kKeyDown);   // the list's own handling: to the first subdirectory
    d.PressKey(kKeyRight);  // consumed: no movement
    d.PressKey(kKeyUp);
    d.PressMouse(4);  // row 4: the third subdirectory
    EXPECT_EQ(log, (std::vector<std::string>{"down 40", "up 40 C:\\Projekte\\anlage0", "down 39",
                                             "up 39 C:\\Projekte\\anlage0", "down 38", "up 38 C:\\Projekte",
                                             "mouse 1 C:\\Projekte\\Anlage2"}));
    d.SetEnabled(false);
    d.PressKey(kKeyDown);
    EXPECT_EQ(log.size(), 7u);
}

TEST_F(FileListsTest, DriveListSelectsByFirstLetterAndRaisesChange) {
    ScriptedUi ui;
    int changes = 0;
    form_.drv.on_change = [&] { ++changes; };
    ASSERT_EQ(form_.drv.ListCount(), 3);  // C, D and the default Z
    form_.drv.SetDrive("C:\\Projekte\\Anlage1");
    EXPECT_EQ(form_.drv.Drive(), "c: [" + tmp_.path() + "]");
    EXPECT_EQ(form_.drv.ListIndex(), 0);
    form_.drv.SetDrive("c:");  // same drive: no change
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ErrorOf([&] { form_.drv.SetDrive("Q:\\"); }), 68);
    EXPECT_EQ(ErrorOf([&] { form_.drv.SetDrive(""); }), 68);
    EXPECT_TRUE(form_.drv.Pick(1));  // a drive that is not ready can still be picked
    EXPECT_EQ(form_.drv.Drive().substr(0, 2), "d:");
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace platform::ui
