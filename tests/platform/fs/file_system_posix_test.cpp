#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/fs/text_stream.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"

namespace platform::fs {
namespace {

void WriteHost(const std::string& host, const std::string& bytes) {
    std::ofstream(host, std::ios::binary) << bytes;
}

int32_t ErrorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// C: is a fresh directory per test, so every Windows path below names a real host file.
class FileSystemTest : public ::testing::Test {
 protected:
    void SetUp() override { fs_.MapDrive('C', dir_.path()); }
    std::string Host(const std::string& rel) const { return dir_.File(rel); }
    testlib::TempDir dir_;
    FileSystem fs_;
};

TEST_F(FileSystemTest, ARedirectTakesTheFolderAndWhatIsBelowItAndNothingElse) {
    fs_.RedirectFolder("C:\\Neu\\Anlage", Host("stage"));
    struct Case {
        const char* path;
        std::string host;
    };
    const Case kCases[] = {
        {"C:\\Neu\\Anlage", Host("stage")},
        {"c:\\neu\\ANLAGE\\OVFormula\\x.frm", Host("stage/OVFormula/x.frm")},  // without regard to case
        {"C:\\Neu\\Anlage\\..\\Anlage2\\y", Host("Neu/Anlage2/y")},            // a sibling is not below it
        {"C:\\Neu\\Anlage2", Host("Neu/Anlage2")},
        {"C:\\Neu", Host("Neu")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs_.ToHost(c.path), c.host);
    }
    fs_.RedirectFolder("C:\\Neu\\Anlage", "");
    EXPECT_EQ(fs_.ToHost("C:\\Neu\\Anlage\\x"), Host("Neu/Anlage/x"));
}

TEST_F(FileSystemTest, MapsDrivesAndSharesAndNothingClimbsOut) {
    std::filesystem::create_directories(Host("share/sub"));
    fs_.MapShare("\\\\Server\\Freigabe", Host("share"));
    EXPECT_EQ(fs_.ToHost("C:\\a\\b"), Host("a/b"));
    EXPECT_EQ(fs_.ToHost("c:/a/b"), Host("a/b"));
    EXPECT_EQ(fs_.ToHost("C:\\..\\..\\x"), Host("x"));
    EXPECT_EQ(fs_.ToHost("C:\\a\\..\\..\\..\\x"), Host("x"));
    EXPECT_EQ(fs_.ToHost("\\\\server\\FREIGABE\\sub"), Host("share/sub"));  // share names ignore case
    EXPECT_EQ(fs_.ToHost("\\\\Server\\Freigabe\\..\\..\\x"), Host("share/x"));
    EXPECT_EQ(fs_.ToHost("Z:\\etc"), "/etc");
    EXPECT_FALSE(fs_.ToHost("Q:\\x"));                // no such drive
    EXPECT_FALSE(fs_.ToHost("\\\\Other\\Share\\x"));  // no such share
    EXPECT_FALSE(fs_.ToHost("relative\\x"));
    EXPECT_FALSE(fs_.ToHost(std::string("C:\\a\0b", 6)));
    EXPECT_EQ(fs_.ToWindows(Host("a/b")), "C:\\a\\b");  // the longest mapping wins over Z:
    EXPECT_EQ(fs_.ToWindows("/usr/lib"), "Z:\\usr\\lib");
    EXPECT_TRUE(fs_.DriveExists("C:"));
    EXPECT_TRUE(fs_.DriveExists("c:\\"));
    EXPECT_TRUE(fs_.DriveExists("\\\\SERVER\\freigabe"));
    EXPECT_FALSE(fs_.DriveExists("Q:"));
    EXPECT_FALSE(fs_.DriveExists(""));
    EXPECT_FALSE(fs_.DriveExists("C:\\a"));

    FileSystem from_setting;
    from_setting.MapDrives("L=" + Host("share") + ";M:=" + Host("a") + ";bad;=x;N=");
    EXPECT_EQ(from_setting.ToHost("L:\\sub"), Host("share/sub"));
    EXPECT_TRUE(from_setting.drives().count('M'));
    EXPECT_FALSE(from_setting.drives().count('N'));
}

TEST_F(FileSystemTest, FindsNamesWithoutRegardToCase) {
    std::filesystem::create_directories(Host("Projekte/Anlage"));
    WriteHost(Host("Projekte/Anlage/FStart.frm"), "x");
    WriteHost(Host("Projekte/Anlage/Übersicht.frm"), "y");
    EXPECT_EQ(fs_.ToHost("C:\\PROJEKTE\\anlage\\fstart.FRM"), Host("Projekte/Anlage/FStart.frm"));
    EXPECT_EQ(fs_.ToHost("C:\\projekte\\ANLAGE\\übersicht.frm"), Host("Projekte/Anlage/Übersicht.frm"));
    EXPECT_TRUE(fs_.FileExists("C:\\projekte\\anlage\\FSTART.frm"));
    EXPECT_TRUE(fs_.FolderExists("c:\\PROJEKTE\\Anlage\\"));
    EXPECT_FALSE(fs_.FileExists("C:\\Projekte\\Anlage"));
    EXPECT_FALSE(fs_.FolderExists("C:\\Projekte\\Anlage\\FStart.frm"));
    // A missing level keeps the names as given below it.
    EXPECT_EQ(fs_.ToHost("C:\\projekte\\Neu\\X"), Host("Projekte/Neu/X"));
    // The exact name wins when both exist.
    WriteHost(Host("Projekte/Anlage/fstart.frm"), "z");
    EXPECT_EQ(fs_.ToHost("C:\\Projekte\\Anlage\\fstart.frm"), Host("Projekte/Anlage/fstart.frm"));
}

TEST_F(FileSystemTest, RelativePathsTakeTheCurrentDirectory) {
    std::filesystem::create_directories(Host("here/Projekte"));
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Host("here"));
    EXPECT_TRUE(fs_.FolderExists("Projekte"));
    EXPECT_TRUE(fs_.FolderExists("projekte\\"));
    EXPECT_FALSE(fs_.FolderExists("Anlage"));
    std::filesystem::current_path(before);
}

TEST_F(FileSystemTest, CopyDeleteAndCreate) {
    std::filesystem::create_directories(Host("a"));
    WriteHost(Host("a/src.txt"), "inhalt");
    fs_.CopyFile("C:\\a\\src.txt", "C:\\a\\dst.txt");
    EXPECT_EQ(testlib::ReadText(Host("a/dst.txt")), "inhalt");
    WriteHost(Host("a/src.txt"), "neu");
    EXPECT_EQ(ErrorNumberOf([&] { fs_.CopyFile("C:\\a\\src.txt", "C:\\a\\dst.txt", false); }), 58);
    fs_.CopyFile("C:\\a\\SRC.txt", "C:\\a\\DST.txt", true);  // replaces the existing dst.txt, no second file
    EXPECT_EQ(testlib::ReadText(Host("a/dst.txt")), "neu");
    EXPECT_EQ(fs_.Files("C:\\a"), (std::vector<std::string>{"dst.txt", "src.txt"}));
    fs_.CopyFile("C:\\a\\src.txt", "C:\\a\\");  // onto itself: unchanged
    EXPECT_EQ(testlib::ReadText(Host("a/src.txt")), "neu");
    EXPECT_EQ(ErrorNumberOf([&] { fs_.CopyFile("C:\\a\\none.txt", "C:\\a\\x.txt"); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { fs_.CopyFile("C:\\a\\src.txt", "C:\\missing\\x.txt"); }), 76);
    EXPECT_EQ(ErrorNumberOf([&] { fs_.CopyFile("C:\\a\\src.txt", "Q:\\x.txt"); }), 76);

    fs_.CreateFolder("C:\\a\\Neu");
    EXPECT_TRUE(fs_.FolderExists("C:\\a\\neu"));
    EXPECT_EQ(ErrorNumberOf([&] { fs_.CreateFolder("C:\\a\\NEU"); }), 58);
    EXPECT_EQ(ErrorNumberOf([&] { fs_.CreateFolder("C:\\a\\x\\y"); }), 76);
    fs_.CreateFolder("C:\\a\\b");
    EXPECT_EQ(fs_.SubFolders("C:\\A"), (std::vector<std::string>{"b", "Neu"}));
    EXPECT_EQ(ErrorNumberOf([&] { fs_.SubFolders("C:\\nothing"); }), 76);

    fs_.DeleteFile("C:\\a\\DST.TXT");
    EXPECT_FALSE(std::filesystem::exists(Host("a/dst.txt")));
    EXPECT_EQ(ErrorNumberOf([&] { fs_.DeleteFile("C:\\a\\dst.txt"); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { fs_.DeleteFile("C:\\a\\Neu"); }), 53);
    // Nothing outside C: is reachable by climbing.
    WriteHost(Host("a/victim.txt"), "v");
    fs_.MapDrive('D', Host("a/b"));
    EXPECT_EQ(ErrorNumberOf([&] { fs_.DeleteFile("D:\\..\\victim.txt"); }), 53);
    EXPECT_TRUE(std::filesystem::exists(Host("a/victim.txt")));
}

TEST_F(FileSystemTest, CopiesLargeFilesWhole) {
    // Several pieces of the copy buffer, and a ragged end.
    std::string bytes(3 * (1 << 20) + 12345, '\0');
    uint32_t x = 1;
    for (char& c : bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    WriteHost(Host("big.ovs"), bytes);
    WriteHost(Host("old.ovs"), "old");
    fs_.CopyFile("C:\\big.ovs", "C:\\old.ovs");
    EXPECT_EQ(testlib::ReadText(Host("old.ovs")), bytes);
    WriteHost(Host("empty.ovs"), "");
    fs_.CopyFile("C:\\empty.ovs", "C:\\copy.ovs");
    EXPECT_EQ(testlib::ReadText(Host("copy.ovs")), "");
    EXPECT_EQ(fs_.Files("C:\\"), (std::vector<std::string>{"big.ovs", "copy.ovs", "empty.ovs", "old.ovs"}));
}

TEST_F(FileSystemTest, ReadOnlyIsTheWritePermission) {
    WriteHost(Host("ro.txt"), "alt");
    EXPECT_EQ(fs_.GetAttributes("C:\\ro.txt") & kReadOnly, 0);
    fs_.SetAttributes("C:\\ro.txt", kReadOnly | kHidden);
    struct stat st;
    ASSERT_EQ(stat(Host("ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_NE(fs_.GetAttributes("C:\\ro.txt") & kReadOnly, 0);
    // Even when the process could write anyway (running as root), the attribute is honoured.
    EXPECT_EQ(ErrorNumberOf([&] { fs_.WriteLines("C:\\ro.txt", {"neu"}); }), 70);
    WriteHost(Host("src.txt"), "neu");
    EXPECT_EQ(ErrorNumberOf([&] { fs_.CopyFile("C:\\src.txt", "C:\\ro.txt"); }), 70);
    EXPECT_EQ(ErrorNumberOf([&] { fs_.DeleteFile("C:\\ro.txt"); }), 70);
    EXPECT_EQ(testlib::ReadText(Host("ro.txt")), "alt");
    fs_.DeleteFile("C:\\ro.txt", true);
    EXPECT_FALSE(std::filesystem::exists(Host("ro.txt")));

    WriteHost(Host("h.txt"), "x");
    if (setxattr(Host("h.txt").c_str(), "user.ovs.probe", "1", 1, 0) != 0) {
        GTEST_SKIP() << "the file system under the build tree keeps no user attributes";
    }
    fs_.SetAttributes("C:\\h.txt", kHidden | kSystem);
    EXPECT_EQ(fs_.GetAttributes("C:\\h.txt"), kHidden | kSystem);
    fs_.CopyFile("C:\\h.txt", "C:\\h2.txt");
    EXPECT_EQ(fs_.GetAttributes("C:\\h2.txt"), kHidden | kSystem);  // travels with the copy
    fs_.WriteLines("C:\\h.txt", {"neu"});
    EXPECT_EQ(fs_.GetAttributes("C:\\h.txt"), kHidden | kSystem);  // survives a rewrite
    fs_.SetAttributes("C:\\h.txt", kNormal);
    EXPECT_EQ(fs_.GetAttributes("C:\\h.txt"), kNormal);
    EXPECT_EQ(fs_.GetAttributes("C:\\"), kDirectory);
}

TEST_F(FileSystemTest, AnsiTextKeepsEveryByte) {
    // Every byte but the line ends, in lines of 16.
    std::vector<std::string> lines;
    for (int row = 0; row < 16; ++row) {
        std::string line;
        for (int col = 0; col < 16; ++col) {
            char c = static_cast<char>(row * 16 + col);
            if (c != '\r' && c != '\n') line += c;
        }
        lines.push_back(line);
    }
    fs_.WriteLines("C:\\t.frm", lines);
    std::string raw = testlib::ReadText(Host("t.frm"));
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    EXPECT_EQ(fs_.ReadLines("C:\\T.FRM"), lines);

    // A line ends at LF; a lone CR is text ("b\rc" is one line), and a CR LF at the end is one end.
    WriteHost(Host("mixed.txt"), "a\r\nb\rc\nd\r\r\n\re");
    EXPECT_EQ(fs_.ReadLines("C:\\mixed.txt"), (std::vector<std::string>{"a", "b\rc", "d\r", "\re"}));
    WriteHost(Host("empty.txt"), "\r\n\r\n");
    EXPECT_EQ(fs_.ReadLines("C:\\empty.txt"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(ErrorNumberOf([&] { fs_.ReadLines("C:\\none.txt"); }), 53);

    TextWriter writer(fs_, "C:\\s.txt");
    writer.WriteLine("Überschrift \x81 Zeile");
    EXPECT_FALSE(std::filesystem::exists(Host("s.txt")));
    writer.Close();
    TextReader reader(fs_, "C:\\s.txt");
    EXPECT_EQ(reader.ReadLine(), "Überschrift \x81 Zeile");
    EXPECT_TRUE(reader.AtEndOfStream());
    EXPECT_EQ(ErrorNumberOf([&] { reader.ReadLine(); }), 62);
}

}  // namespace
}  // namespace platform::fs

namespace platform::fs {
namespace {

// Whatever the text, a path that maps lands inside its drive's or share's directory.
TEST_F(FileSystemTest, NoTextClimbsOutOfItsDrive) {
    std::filesystem::create_directories(Host("drive/sub"));
    std::filesystem::create_directories(Host("share"));
    FileSystem fs;
    fs.MapDrive('C', Host("drive"));
    fs.MapShare("\\\\S\\F", Host("share"));
    fs.MapDrive('Z', "");
    const char* alphabet[] = {"\\", "/",   "..",  ".", "C:", "c:",  "\\\\", "S",
                              "F",  "sub", "SUB", " ", ":",  "...", "a"};
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    int mapped = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string path;
        for (size_t i = 0, n = next() % 12; i < n; ++i) path += alphabet[(next() >> 8) % std::size(alphabet)];
        std::optional<std::string> host = fs.ToHost(path);
        (void)FileSystem::BuildPath(path, path);
        (void)FileSystem::AbsolutePath(path, "C:\\sub");
        (void)FileSystem::GetParentFolderName(path);
        if (!host) continue;
        ++mapped;
        std::string normal = std::filesystem::path(*host).lexically_normal().string();
        bool inside = normal.rfind(Host("drive"), 0) == 0 || normal.rfind(Host("share"), 0) == 0;
        EXPECT_TRUE(inside) << path << " -> " << *host;
        std::optional<std::string> joined = fs.ToHost(FileSystem::BuildPath("C:\\sub", path));
        ASSERT_TRUE(joined);
        EXPECT_EQ(std::filesystem::path(*joined).lexically_normal().string().rfind(Host("drive"), 0), 0u)
            << path;
    }
    EXPECT_GT(mapped, 100);
}

}  // namespace
}  // namespace platform::fs
