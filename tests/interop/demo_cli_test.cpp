// The ovs-convert executable from outside: usage and exit codes, and the headless mode on a small
// registered pair (boxes and progress on stderr, the result as the last line on stdout).
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/demo_shell.h"
#include "testlib/product/small_pair.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
    std::string LastLine() const {
        std::string s = out;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        size_t cut = s.find_last_of('\n');
        return cut == std::string::npos ? s : s.substr(cut + 1);
    }
};

// Reads from the terminal's master side until `until` has been seen (or the child is gone).
bool ReadUntil(int master, std::string* seen, const std::string& until, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        if (!until.empty() && seen->find(until) != std::string::npos) return true;
        fd_set in;
        FD_ZERO(&in);
        FD_SET(master, &in);
        timeval tv{0, 10000};
        if (select(master + 1, &in, nullptr, nullptr, &tv) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return until.empty();  // EIO: the child closed the terminal
        seen->append(buffer, static_cast<size_t>(n));
    }
    return until.empty() ? false : seen->find(until) != std::string::npos;
}

using testlib::ReadText;
using testlib::ShellQuote;

class CliTest : public ::testing::Test {
 protected:
    Outcome Convert(const std::string& args) {
        Outcome r;
        r.status = testlib::RunToFiles(
            "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + testlib::Converter() + " " + args,
            tmp_.File("out"), tmp_.File("err"));
        r.out = ReadText(tmp_.File("out"));
        r.err = ReadText(tmp_.File("err"));
        return r;
    }
    // A registry and drive C: with a real pair (or one whose databases are mere files), and the
    // installation.
    std::string Pair(bool jet_files = true) {
        namespace sfs = std::filesystem;
        std::string c = tmp_.File("c");
        sfs::create_directories(c + "/Orvella/Templates/Projects/Single2");
        for (const char* p : {"Client", "Server"}) {
            sfs::create_directories(c + "/Projekte/" + p);
            if (!jet_files) std::ofstream(c + "/Projekte/" + p + "/" + p + ".ovs") << "no database";
            std::ofstream(c + "/Projekte/" + p + "/" + p + ".vbp") << "Type=Exe\r\nName=\"" << p << "\"\r\n";
        }
        if (jet_files) {
            EXPECT_TRUE(testlib::WriteSmallPair(c + "/Projekte/Server/Server.ovs",
                                                c + "/Projekte/Client/Client.ovs"));
        }
        std::ofstream(tmp_.File("registry.reg"))
            << "Windows Registry Editor Version 5.00\r\n\r\n"
            << "[HKEY_LOCAL_MACHINE\\Software\\TEMBRAX "
               "GmbH\\Orvella\\4.0]\r\n\"Path\"=\"C:\\\\Orvella\"\r\n\r\n"
            << "[HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\Client]\r\n"
            << "\"Path\"=\"C:\\\\Projekte\\\\Client\"\r\n\r\n"
            << "[HKEY_LOCAL_MACHINE\\Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\Server]\r\n"
            << "\"Path\"=\"C:\\\\Projekte\\\\Server\"\r\n";
        return "--registry " + ShellQuote(tmp_.File("registry.reg")) + " --drive " + ShellQuote("C:=" + c);
    }
    testlib::TempDir tmp_;
};

TEST_F(CliTest, UsageAndExitCodes) {
    struct Case {
        const char* args;
        int status;
        const char* says;  // on stdout for --help, else on stderr
    };
    const Case kCases[] = {
        {"--help", 0, "ovs-convert --batch"},
        {"--version", 0, "ovs-convert 0."},
        {"", 2, "expected the CLIENT and SERVER project names"},
        {"--batch Client Server", 2, "--batch needs --single-name and --single-path"},
        {"--batch --single-name A --single-path C:\\\\A --keep beide Client Server", 2,
         "--keep wants client or server"},
        {"--single-name A Client Server", 2, "belong to --batch"},
        {"--copy-unlisted Client Server", 2, "--copy-unlisted belongs to --batch and --check"},
        {"--drive C Client Server", 2, "--drive wants L:=HOSTDIR"},
        {"--frobnicate", 2, "unknown option --frobnicate"},
        {"Client Server", 2, "no display for the wizard"},  // no display: the GUI form cannot open
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        Outcome r = Convert(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
}

TEST_F(CliTest, BatchPrintsBoxesAndStepsToStderrAndTheResultLast) {
    std::string env = Pair();
    Outcome r = Convert("--batch " + env + " --report-json " + ShellQuote(tmp_.File("report.json")) +
                        " --single-name Anlage --single-path 'C:\\Neu\\Anlage' Client Server");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.LastLine(), "Anlage");
    // The report's host path comes before the result line; the JSON form goes where it was asked.
    EXPECT_NE(r.out.find("Report: " + tmp_.File("c/Neu/Anlage/Konvertierungsbericht.txt") + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(ReadText(tmp_.File("report.json")).find("\"outcome\": \"clean\""), std::string::npos);
    EXPECT_NE(r.err.find("[ 1] Die Designer Daten für den Server werden bearbeitet.\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Das Projekt wird registriert."), std::string::npos);
    EXPECT_NE(r.err.find("Die Konvertierung ist erfolgreich abgeschlossen."), std::string::npos);
    EXPECT_NE(r.err.find("--- Info ---\nBericht: C:\\Neu\\Anlage\\Konvertierungsbericht.txt\nDer "
                         "Konvertierung dauerte ca. '"),
              std::string::npos)
        << r.err;
    EXPECT_NE(ReadText(tmp_.File("registry.reg")).find("Projects\\Anlage]"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(tmp_.File("c/Neu/Anlage/Anlage.vbg")));
}

TEST_F(CliTest, ADamagedDatabaseEndsWithStatusOneAndRegistersNothing) {
    std::string env = Pair(false);
    Outcome r =
        Convert("--batch " + env + " --single-name Anlage --single-path 'C:\\Neu\\Anlage' Client Server");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "\n");
    // Found before anything was written: no designer file, no database, no registration.
    EXPECT_NE(
        r.err.find("Die Projektdatenbank 'C:\\Projekte\\Client\\Client.ovs' kann nicht gelesen werden: 3343"),
        std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("c/Neu/Anlage/Anlage.vbp")));
    EXPECT_EQ(ReadText(tmp_.File("registry.reg")).find("Projects\\Anlage]"), std::string::npos);
}

// README's example of a minimal registry and the batch command after it, taken from README.md as it
// stands and run on the folders it names: a setup written from it converts.
TEST_F(CliTest, TheReadmeRegistryExampleConvertsAsWritten) {
    const std::string readme = ReadText(testlib::SourceDir() + "/README.md");
    auto fnBlock = [&](const std::string& fence, size_t from) {
        const size_t start = readme.find("```" + fence + "\n", from);
        if (start == std::string::npos) return std::pair<std::string, size_t>{"", start};
        const size_t body = start + fence.size() + 4;
        const size_t end = readme.find("```", body);
        return std::pair{readme.substr(body, end - body), end};
    };
    const auto [registry, after] = fnBlock("reg", 0);
    ASSERT_NE(registry.find("Orvella\\4.0\\Projects\\Client]"), std::string::npos)
        << "README.md: " << registry;
    auto [command, unused] = fnBlock("sh", after);
    ASSERT_NE(command.find("--batch"), std::string::npos) << command;
    (void)Pair();  // the folders and both projects, as README lists them
    std::ofstream(tmp_.File("my.reg"), std::ios::binary) << registry;
    auto fnReplace = [&](const std::string& from, const std::string& to) {
        const size_t at = command.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        command.replace(at, from.size(), to);
    };
    while (!command.empty() && command.back() == '\n') command.pop_back();
    fnReplace("build/src/ovs-convert", "");
    fnReplace("my.reg", ShellQuote(tmp_.File("my.reg")));
    fnReplace("/home/me/projects", ShellQuote(tmp_.File("c")));
    Outcome r = Convert(command);
    std::printf("$ ovs-convert%s\n%s%s(exit status %d)\n", command.c_str(), r.err.c_str(), r.out.c_str(),
                r.status);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.LastLine(), "Anlage");
    EXPECT_TRUE(std::filesystem::exists(tmp_.File("c/Projekte/Anlage/Anlage.ovs")));
    EXPECT_NE(ReadText(tmp_.File("my.reg")).find("Projects\\Anlage]"), std::string::npos);
}

TEST_F(CliTest, AQuestionIsCancelledWithoutTerminalAndConfirmedByYes) {
    std::string env = Pair();
    std::filesystem::create_directories(tmp_.File("c/Voll/Alt"));
    const std::string kArgs = " --single-name Anlage --single-path 'C:\\Voll' Client Server";
    Outcome no = Convert("--batch " + env + kArgs);
    EXPECT_EQ(no.status, 1);
    EXPECT_EQ(no.out, "\n");  // an empty result line
    EXPECT_NE(
        no.err.find(
            "--- Client/Server Projekt to Single Projekt ---\nDie ausgewählte Verzeichnis ist nicht leer"),
        std::string::npos)
        << no.err;
    // Refused for want of a terminal: the option that confirms it follows the answer.
    EXPECT_NE(
        no.err.find("-> Abbrechen\nhint: --yes confirms replacing files in a folder that is not empty\n"),
        std::string::npos)
        << no.err;
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("c/Voll/Anlage.vbg")));

    Outcome yes = Convert("--batch --yes " + env + kArgs);
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_NE(yes.err.find("-> OK"), std::string::npos);
    EXPECT_EQ(yes.err.find("hint: --yes"), std::string::npos) << yes.err;
    EXPECT_EQ(yes.LastLine(), "Anlage");
}

// The question on a terminal, as a user meets it: Ctrl-C, SIGTERM, the end of input (Ctrl-D) and
// "n"/"nein" all answer Abbrechen at once; nothing is converted and the exit status is 1.
TEST_F(CliTest, OnATerminalEveryWayOfSayingNoAnswersTheQuestionAbbrechenAtOnce) {
    namespace sfs = std::filesystem;
    (void)Pair();  // the registry and drive C: are named to the converter one by one below
    const std::string c = tmp_.File("c");
    sfs::create_directories(c + "/Voll/Alt");  // not empty: the run asks
    const std::string converter = testlib::BinaryDir() + "/src/ovs-convert";
    const std::string registry = tmp_.File("registry.reg");
    const std::string drive = "C:=" + c;

    struct Case {
        const char* name;
        const char* keys;  // typed at the question; "" for SIGTERM sent to the converter
    } const cases[] = {
        {"Ctrl-C", "\x03"}, {"SIGTERM", ""}, {"Ctrl-D", "\x04"}, {"n", "n\r"}, {"nein", "nein\r"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int master = -1;
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execl(converter.c_str(), converter.c_str(), "--batch", "--registry", registry.c_str(), "--drive",
                  drive.c_str(), "--single-name", "Anlage", "--single-path", "C:\\Voll", "Client", "Server",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string seen;
        ASSERT_TRUE(ReadUntil(master, &seen, "[OK / Abbrechen]? ", 20000)) << seen;
        if (*k.keys) {
            ASSERT_EQ(write(master, k.keys, std::char_traits<char>::length(k.keys)),
                      static_cast<ssize_t>(std::char_traits<char>::length(k.keys)));
        } else {
            kill(child, SIGTERM);
        }
        // At once: no second prompt, and the converter ends by itself.
        EXPECT_TRUE(ReadUntil(master, &seen, "", 10000)) << "the converter did not end: " << seen;
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(master);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << seen;
        EXPECT_NE(seen.find("-> Abbrechen"), std::string::npos) << seen;
        size_t prompts = 0;
        for (size_t at = seen.find("]? "); at != std::string::npos; at = seen.find("]? ", at + 1)) ++prompts;
        EXPECT_EQ(prompts, 1u) << seen;
        EXPECT_FALSE(sfs::exists(c + "/Voll/Anlage.vbg"));
        if (std::getenv("OVS_SHOW_TRANSCRIPT")) std::printf("--- %s ---\n%s\n", k.name, seen.c_str());
    }
}

// A signal while the wizard waits for the user closes it as its close box would: the converter
// ends at once with an empty result, converting nothing.
TEST_F(CliTest, ASignalClosesTheIdleWizardAsItsCloseBoxWould) {
    namespace sfs = std::filesystem;
    (void)Pair();
    const std::string converter = testlib::BinaryDir() + "/src/ovs-convert";
    const std::string registry = tmp_.File("registry.reg");
    const std::string drive = "C:=" + tmp_.File("c");
    const std::string out = tmp_.File("wizard.out");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execl(converter.c_str(), converter.c_str(), "--registry", registry.c_str(), "--drive", drive.c_str(),
              "Client", "Server", static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(1500 * 1000);  // the wizard is open and idle by now
    kill(child, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 10000 && ended == 0; waited += 20) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) usleep(20 * 1000);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the wizard stayed open after SIGTERM";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "this build has no wizard window";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ReadText(out), "\n");
    EXPECT_FALSE(sfs::exists(tmp_.File("c/Projekte/Anlage")));
}

TEST_F(CliTest, AnUnregisteredProjectShowsItsMessageAndNothingIsConverted) {
    std::string env = Pair();
    Outcome r = Convert("--batch " + env + " --single-name Anlage --single-path 'C:\\Neu' Fehlt Server");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n");
    EXPECT_NE(r.err.find("--- Information ---\nDie angegebene Client Projekt ist nicht vorhanden.\n"),
              std::string::npos)
        << r.err;
}

TEST_F(CliTest, BatchAddsOneHintLineWhereItKnowsTheCause) {
    std::string env = Pair();
    const std::string c = tmp_.File("c");
    const std::string reg = "--registry " + ShellQuote(tmp_.File("registry.reg"));
    struct Case {
        std::string args;
        std::string message;  // the box as the converter shows it
        std::string hint;     // the line after it
    };
    const std::vector<Case> kCases = {
        {"--registry " + ShellQuote(tmp_.File("nowhere.reg")) + " --drive " + ShellQuote("C:=" + c) +
             " --single-name Anlage --single-path 'C:\\Neu' Client Server",
         "Die angegebene Client Projekt ist nicht vorhanden.",
         "hint: registry file not found at " + tmp_.File("nowhere.reg")},
        {reg + " --single-name Anlage --single-path 'C:\\Neu' Client Server",
         "Die angegebene Client Projekt ist nicht vorhanden.",
         "hint: drive C: has no mapping; use --drive C:=DIR"},
        {env + " --single-name Anlage --single-path 'C:\\Neu' Fehlt Server",
         "Die angegebene Client Projekt ist nicht vorhanden.",
         "hint: no project 'Fehlt' with a \"Path\" value"},
        {env + " --single-name 'Neue Anlage' --single-path 'C:\\Neu' Client Server",
         "Die Projektname Angabe enthält unerlaubte Zeichen", "hint: a blank is not allowed in a name"},
        {env + " --single-name Anlage --single-path 'C:/Neu/Anlage' Client Server",
         "Die Pfad Angabe enthält unerlaubte Zeichen", "hint: use backslashes in Windows paths"},
        {env + " --single-name Anlage --single-path 'C:\\' Client Server",
         "Der Single Projekt Pfad 'C:\\' ist ein Laufwerk oder eine Freigabe.",
         "hint: give a folder inside the drive or share"},
        {env + " --single-name 'Anlage\xF0\x9F\x98\x80' --single-path 'C:\\Neu' Client Server",
         "das die Code Page der Designer Dateien (Windows-1252) nicht speichern kann.",
         "hint: the name is written into the designer files"},
        {env + " --single-name Anlage --single-path 'C:\\Neu\\\xF0\x9F\x98\x80' Client Server",
         "das die Sortierfolge der Projektdatenbank nicht speichern kann.",
         "hint: emoji and other characters beyond U+FFFF cannot be stored"},
        {env + " --single-name " + std::string(250, 'a') + " --single-path 'C:\\Neu' Client Server",
         "ist zu lang (Länge 262, das Dateisystem erlaubt höchstens 255).",
         "hint: shorten the last folder name"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.args);
        Outcome r = Convert("--batch " + k.args);
        EXPECT_EQ(r.status, 1);
        size_t box = r.err.find(k.message);
        ASSERT_NE(box, std::string::npos) << r.err;
        // The hint follows the box's text, before anything else is printed.
        size_t hint = r.err.find("\n" + k.hint, box);
        ASSERT_NE(hint, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("---", box), r.err.find("---", hint)) << r.err;
    }
    // The server's database file itself is missing.
    std::filesystem::remove(c + "/Projekte/Server/Server.ovs");
    Outcome r = Convert("--batch " + env + " --single-name Anlage --single-path 'C:\\Neu' Client Server");
    EXPECT_NE(r.err.find("Die angegebene Server Projekt ist nicht vorhanden.\nhint: "
                         "C:\\Projekte\\Server\\Server.ovs not found"),
              std::string::npos)
        << r.err;
}

TEST_F(CliTest, CheckPrintsWhatTheConversionWouldDoAndWritesNothing) {
    std::string env = Pair();
    const std::string reg_before = ReadText(tmp_.File("registry.reg"));
    Outcome r =
        Convert("--check " + env + " --single-name Anlage --single-path 'C:\\Neu\\Anlage' Client Server");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.LastLine(), "Anlage");
    for (const char* line :
         {"Prüfung einer Konvertierung (es wurde nichts geschrieben)\n", "Ergebnis: erfolgreich",
          "  TcfgLanguages: 1 / 0 / 0\n", "  TidxFonts: 0 / 1 / 0\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    // Nothing written: no directory, no registration, no report.
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("c/Neu")));
    EXPECT_EQ(ReadText(tmp_.File("registry.reg")), reg_before);

    // Over an older conversion: the files the run would replace are listed, and stay as they are.
    std::filesystem::create_directories(tmp_.File("c/Alt"));
    std::ofstream(tmp_.File("c/Alt/Anlage.vbp")) << "alt";
    r = Convert("--check " + env + " --single-name Anlage --single-path 'C:\\Alt' Client Server");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Würde ersetzen (1 Dateien):\n  Anlage.vbp\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadText(tmp_.File("c/Alt/Anlage.vbp")), "alt");
    EXPECT_EQ(r.err.find("--- Question ---"), std::string::npos) << r.err;
}

}  // namespace
