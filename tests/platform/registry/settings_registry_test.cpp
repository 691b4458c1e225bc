/*
 * Drives the settings store through real files in temporary folders and checks both what is read
 * back and the bytes on disk. Most tests follow one path: a SettingsRegistry is built on a host
 * path, GetRegistry gives the access object, and writes through it land in a .reg text file that a
 * later read, a second access object or testlib::ReadText examines. The tests at the end work on
 * RegFile directly, the parser and writer of that text, without a store file. Several tests depend
 * on order: a write has to reach the file before the next read, and text captured before a change
 * is compared after it.
 */
#include "platform/registry/settings_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/registry/reg_file.h"
#include "platform/text/case.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/temp_dir.h"

namespace platform::registry {
namespace {

// The key path without its hive. The registry calls take the hive as a separate argument, while
// RegFile wants the hive's name in front of the path.
const std::string kBase = "Software\\TEMBRAX GmbH\\Orvella\\4.0";

// Binary mode keeps line ends and non-UTF-8 bytes as given, and an existing file is replaced
// whole. The stream is a temporary, so it is closed at the end of the statement and a read after
// the call sees all the bytes.
void WriteHost(const std::string& host, const std::string& bytes) {
    std::ofstream(host, std::ios::binary) << bytes;
}

TEST(SettingsRegistryTest, ValuesRoundTripThroughTheFile) {
    testlib::TempDir dir;
    SettingsRegistry registry(dir.File("sub/registry.reg"));  // the folder is made on the first write
    RegistryAccess reg = registry.GetRegistry();
    struct Case {
        const char* name;
        const char* value;
    };
    // Each value stresses one part of the text form: escaping of backslashes and quotes, non-ASCII
    // letters, line ends, an empty value, and an empty name, which stands for the key's default
    // value.
    const Case kCases[] = {
        {"Path", "C:\\Projekte\\Anlage\\"},  // backslashes, one at the end
        {"Quote", "say \"hi\" \\\" end"},    // quotes, and a backslash before one
        {"Umlaut", "Grüße aus Köln – ÄÖÜß €"},   {"Empty", ""},
        {"Lines", "one\r\ntwo\nthree"},  // written as hex(1)
        {"Name \"with\" \\ odd = [chars]", "x"}, {"", "the default value"},
    };
    // All cases go under one key, so they also have to live side by side without overwriting each
    // other.
    for (const Case& c : kCases)
        reg.WriteValue(kHKeyLocalMachine, kBase + "\\Projects\\Anlage", c.name, c.value);
    // A second registry object on the same path: what it returns has to come from the file, not
    // from anything the first object holds.
    RegistryAccess fresh = SettingsRegistry(dir.File("sub/registry.reg")).GetRegistry();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The fallback differs from every stored value. For "Empty" this matters most: an empty
        // result means the value was found, whereas a missing one would give FEHLER.
        EXPECT_EQ(fresh.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Anlage", c.name, "FEHLER"),
                  c.value);
    }
    // Keys and names ignore case and stray backslashes; the hives are apart.
    EXPECT_EQ(fresh.ReadValue(kHKeyLocalMachine, "\\software\\tembrax gmbh\\ORVELLA\\4.0\\projects\\anlage\\",
                              "PATH", ""),
              "C:\\Projekte\\Anlage\\");
    // Three near misses give the caller's fallback: the right key in the wrong hive, a key that
    // was not written, and a missing name in a key that exists.
    EXPECT_EQ(fresh.ReadValue(kHKeyCurrentUser, kBase + "\\Projects\\Anlage", "Path", "FEHLER"), "FEHLER");
    EXPECT_EQ(fresh.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Other", "Path", "FEHLER"), "FEHLER");
    EXPECT_EQ(fresh.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Anlage", "Missing", ""), "");

    // Rewriting a value changes it in place; dates have their text form.
    reg.WriteValue(kHKeyLocalMachine, kBase + "\\Projects\\ANLAGE", "path", "D:\\Neu");
    // The date overload pads each part to its full width: hour 9, minute 5 and second 7 become
    // 09:05:07.
    reg.WriteValue(kHKeyLocalMachine, kBase + "\\Projects\\Anlage", "LastTimeChange",
                   clock::DateTime{2026, 12, 22, 9, 5, 7});
    // This access object had already read the store before the two writes above, so it has to
    // notice that the file has changed since.
    EXPECT_EQ(fresh.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Anlage", "Path", ""), "D:\\Neu");
    EXPECT_EQ(fresh.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Anlage", "LastTimeChange", ""),
              "2026-12-22 09:05:07");
    std::string text = testlib::ReadText(dir.File("sub/registry.reg"));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file begins with the header.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
    // The key heading keeps the spelling of the first write although the rewrite said ANLAGE, and
    // Path is still the first value below it. Each backslash of the value is doubled in the file.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\Anlage]\r\n"
                        "\"Path\"=\"D:\\\\Neu\"\r\n"),
              std::string::npos);
    // The search is case-sensitive, so it would find a second entry added under the later
    // spelling.
    EXPECT_EQ(text.find("\"path\""), std::string::npos);  // one value, under its first spelling

    // An unknown hive number is an error and does not yield the fallback. A store file that does
    // not exist, by contrast, reads as an empty store.
    EXPECT_THROW(reg.ReadValue(12345, kBase, "x", ""), Error);
    EXPECT_EQ(SettingsRegistry(dir.File("none.reg"))
                  .GetRegistry()
                  .ReadValue(kHKeyLocalMachine, kBase, "LCID", "FEHLER"),
              "FEHLER");
}

TEST(SettingsRegistryTest, ReadsAFileWrittenByHand) {
    testlib::TempDir dir;
    // As regedit would export it, with comments, a dword, continued hex and deletions.
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; Orvella installation\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TEMBRAX GmbH\\Orvella\\4.0]\r\n"
        "\"Path\"=\"C:\\\\Programme\\\\Orvella\"\r\n"
        "\"LCID\"=dword:00000407\r\n"
        "\"Blob\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Gone\"=\"x\"\r\n"
        "\"Gone\"=-\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\Alt]\r\n"
        "\"Path\"=\"C:\\\\Alt\"\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\TEMBRAX GmbH\\Orvella\\4.0\\Projects]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\TEMBRAX GmbH\\Orvella\\4.0]\r\n"
        "\"DefaultProjectsPath\"=hex(1):43,00,3a,00,5c,00,50,00,00,00\r\n";
    // Once in UTF-8, once as regedit's UTF-16LE with its mark.
    std::string utf16 = "\xFF\xFE";
    // Widening byte by byte gives correct UTF-16LE only because the text is pure ASCII; a letter
    // such as ü would need real conversion.
    for (unsigned char c : text) {
        utf16 += static_cast<char>(c);
        utf16 += '\0';
    }
    for (const std::string& bytes : {text, utf16}) {
        WriteHost(dir.File("hand.reg"), bytes);
        RegistryAccess reg = SettingsRegistry(dir.File("hand.reg")).GetRegistry();
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase, "Path", ""), "C:\\Programme\\Orvella");
        // A dword is read as decimal text: hexadecimal 407 is 4 * 256 + 7 = 1031.
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase, "LCID", "FEHLER"), "1031");
        // Other hex data comes back as its own text, with the continued line joined and its indent
        // dropped.
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase, "Blob", ""), "hex:01,02,03,04");
        // Entries take effect in file order: the later deletion line undoes the value set just
        // above it. In the same way the heading with a minus removes Projects together with Alt
        // below it.
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase, "Gone", "FEHLER"), "FEHLER");
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Alt", "Path", "FEHLER"), "FEHLER");
        // The hex(1) bytes are UTF-16LE units, and the zero unit at their end is not part of the
        // value returned.
        EXPECT_EQ(reg.ReadValue(kHKeyCurrentUser, kBase, "DefaultProjectsPath", "FEHLER"), "C:\\P");
        // A write keeps what it does not touch, in the file's own encoding.
        reg.WriteValue(kHKeyLocalMachine, kBase + "\\Projects\\Neu", "Path", "C:\\Neu");
        // Read again after the write, the dword and the hex data must still have their old
        // meaning.
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase, "LCID", ""), "1031");
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase, "Blob", ""), "hex:01,02,03,04");
        EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, kBase + "\\Projects\\Neu", "Path", ""), "C:\\Neu");
        // Two bytes are enough to tell the encodings apart: the UTF-16 file starts with its mark,
        // the UTF-8 one with the header's first letters.
        EXPECT_EQ(testlib::ReadText(dir.File("hand.reg")).substr(0, 2), bytes.substr(0, 2));
    }
}

TEST(SettingsRegistryTest, AnAnsiLineDoesNotChangeTheUtf8LinesAroundIt) {
    testlib::TempDir dir;
    // One file holds both encodings: the single byte F6 is not valid UTF-8, so that line is taken
    // as Windows-1252, while the line after it is valid and stays as it is. Converting the whole
    // file at once would garble the second value.
    WriteHost(dir.File("mixed.reg"),
              "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Ort\"=\"K\xF6ln\"\r\n"
              "\"Gruss\"=\"Grüße\"\r\n");
    RegistryAccess reg = SettingsRegistry(dir.File("mixed.reg")).GetRegistry();
    EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, "A", "Ort", ""), "Köln");
    EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, "A", "Gruss", ""), "Grüße");
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the e
    // would be read as part of the escape.
    reg.WriteValue(kHKeyLocalMachine, "A", "Neu",
                   "Stra\xDF"
                   "e");  // ANSI bytes given: taken as Windows-1252
    EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, "A", "Neu", ""), "Straße");
    // The write went through the mixed file, and the ANSI line still reads the same.
    EXPECT_EQ(reg.ReadValue(kHKeyLocalMachine, "A", "Ort", ""), "Köln");
}

TEST(SettingsRegistryTest, ADamagedStoreIsNamedAndNeverOverwritten) {
    testlib::TempDir dir;
    struct Case {
        const char* text;
        int line;
    };
    const Case kCases[] = {
        {"REGEDIT5\r\n", 1},
        {"Windows Registry Editor Version 5.00\r\n\r\n\"Orphan\"=\"x\"\r\n", 3},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Path\"=\"C:\\Single\"\r\n", 3},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Path\"=\"open\r\n", 3},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"N\"=dword:xyz\r\n", 3},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A\r\n", 2},
        {"Windows Registry Editor Version 5.00\r\n[NOHIVE\\A]\r\n", 2},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\r\n\"B\"=hex:01,\\\r\n", 4},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"B\"=\"x\" junk\r\n", 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string store = dir.File("bad.reg");
        WriteHost(store, c.text);
        RegistryAccess reg = SettingsRegistry(store).GetRegistry();
        // The first pass reads and the second writes; both have to fail alike, since a write to a
        // store that cannot be parsed would lose what is in it.
        for (int write = 0; write < 2; ++write) {
            try {
                if (write)
                    reg.WriteValue(kHKeyLocalMachine, "A", "Path", "x");
                else
                    reg.ReadValue(kHKeyLocalMachine, "A", "Path", "");
                // Reached only when the call did not throw. ADD_FAILURE records the failure
                // without throwing, so the handler below is not entered.
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), 1015);
                EXPECT_NE(e.description().find(store), std::string::npos) << e.description();
                // The colon is part of the search so that a longer number starting with the same
                // digit does not match.
                EXPECT_NE(e.description().find("line " + std::to_string(c.line) + ":"), std::string::npos)
                    << e.description();
            }
        }
        EXPECT_EQ(testlib::ReadText(store), c.text);
    }
}

TEST(SettingsRegistryTest, RestoringValuesPutsTheStoreBackByteForByte) {
    // A key changed (values replaced and added) or made, then put back: the store file holds the
    // bytes it had, other keys and the values not touched included.
    testlib::TempDir dir;
    const std::string store = dir.File("registry.reg");
    RegistryAccess reg = SettingsRegistry(store).GetRegistry();
    const std::string key = kBase + "\\Projects\\Anlage";
    reg.WriteValue(kHKeyLocalMachine, kBase, "Path", "C:\\Orvella");
    reg.WriteValue(kHKeyLocalMachine, key, "Path", "C:\\Alt \"x\"");
    reg.WriteValue(kHKeyLocalMachine, key, "Kommentar", "bleibt");
    reg.WriteValue(kHKeyLocalMachine, kBase + "\\Projects\\Andere", "Path", "C:\\Andere");
    // The reference for both restores below. It is taken after the neighbouring key and the
    // untouched Kommentar value are in, so damage to either would show.
    const std::string before = testlib::ReadText(store);
    EXPECT_TRUE(reg.KeyExists(kHKeyLocalMachine, key));
    // FindValue tells an absent value apart from an empty one; nullopt here is what the restore
    // later passes to say that the value was not there.
    EXPECT_EQ(reg.FindValue(kHKeyLocalMachine, key, "ProjectType"), std::nullopt);
    // One value is replaced and one added, so the restore has to put an old text back and also
    // remove a value.
    reg.WriteValues(kHKeyLocalMachine, key, {{"Path", "C:\\Neu"}, {"ProjectType", "Single"}});
    reg.RestoreValues(kHKeyLocalMachine, key, {{"Path", "C:\\Alt \"x\""}, {"ProjectType", std::nullopt}},
                      false);
    EXPECT_EQ(testlib::ReadText(store), before);

    const std::string made = kBase + "\\Projects\\Neu";
    EXPECT_FALSE(reg.KeyExists(kHKeyLocalMachine, made));
    reg.WriteValues(kHKeyLocalMachine, made, {{"Path", "C:\\Neu"}});
    // The last argument says that the key itself was made by the change. With true the key goes
    // too; removing only the value would leave an empty heading and the bytes would differ.
    reg.RestoreValues(kHKeyLocalMachine, made, {{"Path", std::nullopt}}, true);
    EXPECT_EQ(testlib::ReadText(store), before);

    // The same change as an export file: importing it (read here as a store) gives the old values.
    const std::string text = RegFile::RestoreText(
        "HKEY_LOCAL_MACHINE\\" + key, {{"Path", "C:\\Alt \"x\""}, {"ProjectType", std::nullopt}}, false);
    // Parsed on its own, the text must yield the old Path, and its deletion line must leave
    // ProjectType absent.
    const RegFile file = RegFile::Parse(text, "restore.reg");
    EXPECT_EQ(file.Get("HKEY_LOCAL_MACHINE\\" + key, "Path"), "C:\\Alt \"x\"");
    EXPECT_EQ(file.Get("HKEY_LOCAL_MACHINE\\" + key, "ProjectType"), std::nullopt);
    EXPECT_NE(text.find("\"ProjectType\"=-\r\n"), std::string::npos) << text;
    // With true and no values, the text removes the key, so parsing it must not leave that key
    // behind.
    EXPECT_FALSE(RegFile::Parse(RegFile::RestoreText("HKEY_LOCAL_MACHINE\\" + made, {}, true), "r.reg")
                     .HasKey("HKEY_LOCAL_MACHINE\\" + made));
}

TEST(SettingsRegistryTest, CreateFolderMakesEveryLevel) {
    testlib::TempDir dir;
    // The host path is turned into a Windows path on drive Z:, so /tmp/x becomes Z:\tmp\x\a\b\c.
    // The check on the host side below then looks for the same folder.
    std::string windows = "Z:" + dir.path() + "/a/b/c";
    for (char& c : windows)
        if (c == '/') c = '\\';
    FileSystemAccess files = SettingsRegistry().GetFileSystem();
    files.CreateFolder(windows);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/c")));
    files.CreateFolder(windows);  // already there: no error
    EXPECT_THROW(files.CreateFolder("Q:\\nowhere\\x"), Error);
}

}  // namespace
}  // namespace platform::registry

namespace platform::registry {
namespace {

// Any text at all: parsed or refused with error 1015, never a crash or another kind of failure.
TEST(RegFileTest, AnyInputIsParsedOrRefusedCleanly) {
    // Pieces of the format's own syntax rather than random bytes, so that rounds get past the
    // first character. C3 and A4 form a valid UTF-8 letter only when they meet in that order;
    // alone, each makes the text invalid UTF-8.
    const std::string alphabet[] = {"[",
                                    "]",
                                    "\"",
                                    "\\",
                                    "=",
                                    "@",
                                    "-",
                                    ":",
                                    ",",
                                    "\r\n",
                                    "\n",
                                    "\r",
                                    " ",
                                    ";",
                                    "hex",
                                    "hex(1)",
                                    "hex(",
                                    "dword",
                                    "ff",
                                    "zz",
                                    "HKEY_LOCAL_MACHINE",
                                    "\xFF\xFE",
                                    "\xC3",
                                    "\xA4",
                                    std::string(1, '\0'),
                                    "Windows Registry Editor Version 5.00\r\n",
                                    "a"};
    // A fixed seed gives the same texts on every run, so a failing round can be repeated.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The call both advances
    // the seed and returns it.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        // Odd rounds begin with a valid header, so that the random pieces reach the parsing of
        // keys and values and are not all refused at the first line.
        std::string text = round % 2 ? "Windows Registry Editor Version 5.00\r\n" : "";
        size_t length = next() % 40;
        // The shift drops the low bits, which repeat after very few steps in a generator of this
        // kind; the lowest one merely alternates. The length counts pieces, 0 to 39, not bytes.
        for (size_t i = 0; i < length; ++i) text += alphabet[(next() >> 8) % std::size(alphabet)];
        try {
            RegFile file = RegFile::Parse(text, "fuzz.reg");
            RegFile again = RegFile::Parse(file.Serialize(), "fuzz.reg");  // what we write we read back
            // Writing has to be stable: parsing the written text and writing it again gives the
            // same text.
            EXPECT_EQ(again.Serialize(), file.Serialize());
            // The random text serves as both name and value. A line end in it is refused because
            // of the name, which is the error 5 accepted below.
            again.Set("HKEY_LOCAL_MACHINE\\a", text, text);
            // Text that is not valid UTF-8 is taken as Windows-1252 when stored, so the expected
            // value is its converted form. The lookup still passes the raw text as the name.
            std::string unicode = text::IsValidUtf8(text) ? text : fs::Cp1252ToUtf8(text);
            EXPECT_EQ(RegFile::Parse(again.Serialize(), "fuzz.reg").Get("HKEY_LOCAL_MACHINE\\a", text),
                      unicode);
            // Counted only after the whole round trip. The check after the loop needs this, as the
            // test would otherwise pass if every input were refused.
            ++parsed;
        } catch (const Error& e) {
            // 5: a value name with a line end is refused by Set, as it could not be read back.
            EXPECT_TRUE(e.number() == 1015 ||
                        (e.number() == 5 && text.find_first_of("\r\n") != std::string::npos))
                << e.number() << " " << e.description();
        }
    }
    EXPECT_GT(parsed, 0);
}

// Set writes only what reads back: a key written with blanks before a backslash at its end is the
// same key after a round trip, and a key or name that cannot stand on its line, or a key outside
// every hive, is refused (error 5) with the store left as it was.
TEST(RegFileTest, SetWritesOnlyWhatReadsBack) {
    struct Case {
        std::string key;
        std::string name;
        bool refused;
    };
    // The accepted keys carry blanks, a tab or doubled backslashes in odd places. Among the
    // refused, the key with a line end would, if written as it is, open a second heading in
    // another hive.
    const Case kCases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\Anlage \\", "Path", false},
        {" HKEY_LOCAL_MACHINE\\Software\\\\Anlage\t\\ \\", "Path", false},
        {"HKEY_LOCAL_MACHINE\\Software\\An lage", "Pfad mit \"Quote\"", false},
        {"HKEY_LOCAL_MACHINE\\Software\\Anlage\r\n[HKEY_CURRENT_USER\\x]", "Path", true},
        {"HKEY_LOCAL_MACHINE\\Software\\Anlage", "Pa\nth", true},
        {"HKEY_LOCAL_MACHINE\\Software\\Anlage", "Pa\rth", true},
        {"Software\\Anlage", "Path", true},
    };
    const std::string kStore =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Kept]\r\n\"A\"=\"1\"\r\n";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key + " / " + c.name);
        RegFile file = RegFile::Parse(kStore, "test.reg");
        if (c.refused) {
            try {
                file.Set(c.key, c.name, "C:\\Projekte");
                ADD_FAILURE() << "Set did not refuse";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), 5);
            }
            // Compared with a newly parsed copy in its written form, so a key or value left behind
            // by the refused call would show.
            EXPECT_EQ(file.Serialize(), RegFile::Parse(kStore, "test.reg").Serialize());
            continue;
        }
        file.Set(c.key, c.name, "C:\\Projekte");
        RegFile again = RegFile::Parse(file.Serialize(), "test.reg");
        // Looked up under the same odd spelling that was given to Set, which must lead to the key
        // as it was read back.
        EXPECT_EQ(again.Get(c.key, c.name), "C:\\Projekte");
        // The key that was there before, in the other hive, has to survive the change.
        EXPECT_EQ(again.Get("HKEY_CURRENT_USER\\Kept", "A"), "1");
        EXPECT_EQ(again.Serialize(), file.Serialize());
    }
}

}  // namespace
}  // namespace platform::registry
