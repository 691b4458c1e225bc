#include "platform/error_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "jet/dao/error.h"
#include "jet/status.h"
#include "platform/current_error.h"
#include "platform/error.h"
#include "testlib/test_paths.h"

namespace {

using platform::DescriptionIn;
using platform::ErrorLanguage;
using platform::ErrorLanguageOf;

TEST(ErrorTextsTest, NumbersByLanguage) {
    struct Case {
        int32_t number;
        std::string raised;
        int32_t lcid;
        std::string shown;
    };
    const Case cases[] = {
        // The detail after the description stays as it is.
        {70, "Permission denied: C:\\Projekte\\Neu", 1031, "Zugriff verweigert: C:\\Projekte\\Neu"},
        {70, "Permission denied: C:\\Projekte\\Neu", 1033, "Permission denied: C:\\Projekte\\Neu"},
        {70, "Permission denied: C:\\Projekte\\Neu", 0, "Permission denied: C:\\Projekte\\Neu"},
        {70, "Permission denied", 2055, "Zugriff verweigert"},  // Swiss German
        {70, "Permission denied", 3079, "Zugriff verweigert"},  // Austrian German
        {70, "Permission denied", 1036, "Permission denied"},   // French: English, as before
        {70, "The database is read-only.", 1031, "Die Datenbank ist schreibgeschützt."},
        {18, "User interrupt occurred", 1031, "Benutzerunterbrechung aufgetreten"},
        {18, "User interrupt occurred", 2057, "User interrupt occurred"},
        {53, "File not found: C:\\a.frm", 1031, "Die Datei wurde nicht gefunden: C:\\a.frm"},
        {76, "Path not found: D:\\Neu", 1031, "Pfad nicht gefunden: D:\\Neu"},
        {457, "This key is already associated with an element of this collection", 1031,
         "Dieser Schlüssel ist bereits einem Element dieser Auflistung zugeordnet"},
        {51, "Internal error: vector", 1031, "Interner Fehler: vector"},
        {3343, "Unrecognized database format.", 1031, "Nicht erkanntes Datenbankformat."},
        {3343, "Unrecognized database format.", 1033, "Unrecognized database format."},
        {3021, "No current record.", 1031, "Kein aktueller Datensatz."},
        // Wordings that name an object keep the name; what follows the wording stays.
        {3024, "Could not find file 'C:\\x.ovs'.", 1031, "Datei 'C:\\x.ovs' nicht gefunden."},
        {3045, "Could not use 'C:\\p\\Projekt.ovs'; file already in use.", 1031,
         "'C:\\p\\Projekt.ovs' konnte nicht verwendet werden; die Datei wird bereits verwendet."},
        {3251, "The value of column 'Wert' cannot be indexed: the type has no key.", 1031,
         "Der Wert der Spalte 'Wert' kann nicht indiziert werden: the type has no key."},
        {1015,
         "The settings store C:\\r.reg is damaged at line 7: a quoted text is not closed. It is left as it "
         "is.",
         1031,
         "Der Einstellungsspeicher C:\\r.reg ist in Zeile 7 beschädigt: a quoted text is not closed. Er "
         "bleibt "
         "unverändert."},
        {70,
         "Permission denied: writing HKEY_LOCAL_MACHINE\\SOFTWARE\\X needs the right to change this part of "
         "the "
         "registry (administrator rights for HKEY_LOCAL_MACHINE)",
         1031,
         "Zugriff verweigert: HKEY_LOCAL_MACHINE\\SOFTWARE\\X zu schreiben erfordert das Recht, diesen Teil "
         "der "
         "Registrierung zu ändern (Administratorrechte für HKEY_LOCAL_MACHINE)"},
        // A text under a number it does not belong to, or a number the table lacks, is left alone.
        {13, "Permission denied", 1031, "Permission denied"},
        {9999, "Something else", 1031, "Something else"},
        {3024, "Cannot open the file", 1031, "Cannot open the file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescriptionIn(c.number, c.raised, ErrorLanguageOf(c.lcid)), c.shown)
            << c.number << " " << c.raised << " (" << c.lcid << ")";
    }
}

std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '@' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text.substr(i, 2));
    }
    return found;
}

TEST(ErrorTextsTest, EveryEntryHasBothLanguagesAndTheStandardTableIsOrdered) {
    int32_t previous = 0;
    for (const platform::ErrorText& e : platform::StandardErrorTexts()) {
        EXPECT_GT(e.number, previous) << "out of order or twice: " << e.number;
        previous = e.number;
        EXPECT_STRNE(e.english, "") << e.number;
        EXPECT_STRNE(e.german, "") << e.number;
        EXPECT_STRNE(e.english, e.german) << e.number;
        EXPECT_EQ(platform::EnglishDescription(e.number), std::string(e.english));
    }
    for (const platform::ErrorText& e : platform::ErrorWordings()) {
        EXPECT_STRNE(e.german, "") << e.english;
        EXPECT_EQ(Placeholders(e.english), Placeholders(e.german)) << e.english;
        // Every wording's number has its standard text too.
        EXPECT_NE(platform::EnglishDescription(e.number),
                  std::string("Application-defined or object-defined error"))
            << e.number;
    }
}

// The engine keeps its own English texts (it includes nothing outside itself); they and the table's
// may not drift apart.
TEST(ErrorTextsTest, TheEnginesEnglishTextsAreTheTables) {
    for (const platform::ErrorText& e : platform::StandardErrorTexts()) {
        const std::string engine = jet::ErrorDescription(static_cast<jet::ErrorNumber>(e.number));
        if (engine == "Application-defined or object-defined error") continue;  // not an engine number
        EXPECT_EQ(engine, e.english) << e.number;
    }
}

TEST(ErrorTextsTest, CurrentErrorDescribesInTheChosenLanguage) {
    auto described = [](auto raise) {
        try {
            raise();
        } catch (...) {
            return platform::CurrentError();
        }
        return platform::ErrorValue{};
    };
    platform::SetErrorLanguage(ErrorLanguage::kGerman);
    EXPECT_EQ(described([] { throw platform::Error::PermissionDenied("C:\\Projekte\\Neu"); }).description,
              "Zugriff verweigert: C:\\Projekte\\Neu");
    const platform::ErrorValue engine =
        described([] { jet::dao::Fail(jet::ErrorNumber::kUnrecognizedFormat, "page 3"); });
    EXPECT_EQ(engine.number, 3343);
    EXPECT_EQ(engine.description, "Nicht erkanntes Datenbankformat.");
    EXPECT_EQ(described([] { throw std::out_of_range("vector"); }).description, "Interner Fehler: vector");
    platform::SetErrorLanguage(ErrorLanguage::kEnglish);
    EXPECT_EQ(described([] { throw platform::Error::PermissionDenied("C:\\Projekte\\Neu"); }).description,
              "Permission denied: C:\\Projekte\\Neu");
    EXPECT_EQ(described([] { throw std::out_of_range("vector"); }).description, "Internal error: vector");
}

// --- every number the code raises is in the table -------------------------------------------------

struct Raise {
    int32_t number;
    std::string text;  // the description's literal text; empty where it is not a literal
    bool prefix;       // the literal is followed by a name ("..." + name + "...")
    std::string where;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The string literals at `pos` (adjacent ones joined), and where they end.
std::string Literals(const std::string& s, size_t& pos) {
    std::string text;
    for (;;) {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
        if (pos >= s.size() || s[pos] != '"') return text;
        for (++pos; pos < s.size() && s[pos] != '"'; ++pos) {
            if (s[pos] == '\\' && pos + 1 < s.size()) ++pos;
            text += s[pos];
        }
        ++pos;
    }
}

// The enumerators of an error-number enum (jet/status.h, platform/error_number.h) by name.
std::map<std::string, int32_t> Enumerators(const std::filesystem::path& header) {
    const std::string text = ReadAll(header);
    const std::regex enumerator(R"((k\w+)\s*=\s*(\d+))");
    std::map<std::string, int32_t> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), enumerator); it != std::sregex_iterator();
         ++it) {
        numbers[(*it)[1]] = std::stoi((*it)[2]);
    }
    return numbers;
}

// The numbers raised in src/ (the inspection tool aside, which the product never shows), with the
// literal description where the raise gives one: the engine's error numbers, the descriptions of
// its own, the platform's named numbers, and every Error(number, "description") of the platform
// layers and the product, the number written as a figure or by name. `platform_named` gets the
// numbers raised by a name of platform/error_number.h.
std::vector<Raise> RaisedInSources(std::set<int32_t>& platform_named) {
    const std::filesystem::path src = std::filesystem::path(testlib::SourceDir()) / "src";
    const std::map<std::string, int32_t> engine_numbers = Enumerators(src / "jet" / "status.h");
    const std::map<std::string, int32_t> platform_numbers = Enumerators(src / "platform" / "error_number.h");
    std::vector<Raise> raises;
    for (const auto& [name, number] : engine_numbers) {
        if (number != 0) raises.push_back({number, "", false, "jet/status.h " + name});
    }
    for (const auto& [name, number] : platform_numbers)
        raises.push_back({number, "", false, "platform/error_number.h " + name});
    const std::regex cast(R"(static_cast<(?:jet::)?ErrorNumber>\((\d+)\))");
    const std::regex named_constant(R"(constexpr\s+(?:int32_t|int|ErrorNumber)\s+(k\w+)\s*=\s*(\d+))");
    // Error(70, "..."), Error(kCorrupt, "..."), WithDescription(ErrorNumber::kX, "..."),
    // platform::Error(platform::ErrorNumber::kX, "...").
    const std::regex raise(R"(\b(WithDescription|Error)\(\s*((?:(jet|platform)::)?ErrorNumber::)?(\w+)\s*,)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string path = entry.path().generic_string();
        if (!entry.is_regular_file() || path.find("/app/ovs_jet/") != std::string::npos) continue;
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        const std::string s = ReadAll(entry.path());
        const std::string where = std::filesystem::relative(entry.path(), src).generic_string();
        const bool in_engine = where.rfind("jet/", 0) == 0;
        std::map<std::string, int32_t> constants = engine_numbers;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), named_constant); it != std::sregex_iterator();
             ++it)
            constants[(*it)[1]] = std::stoi((*it)[2]);
        for (auto it = std::sregex_iterator(s.begin(), s.end(), cast); it != std::sregex_iterator(); ++it)
            raises.push_back({std::stoi((*it)[1]), "", false, where});
        for (auto it = std::sregex_iterator(s.begin(), s.end(), raise); it != std::sregex_iterator(); ++it) {
            const std::string verb = (*it)[1];
            // ErrorNumber:: names the engine's enum inside the engine, the platform's outside it.
            const bool named = (*it)[2].matched;
            const bool engine_name = named && ((*it)[3].matched ? (*it)[3] == "jet" : in_engine);
            const std::string value = (*it)[4];
            int32_t number = 0;
            if (named) {
                const std::map<std::string, int32_t>& names = engine_name ? engine_numbers : platform_numbers;
                const auto found = names.find(value);
                // A name the enum lacks does not compile; the scan's reading of the enum would be wrong.
                EXPECT_TRUE(found != names.end()) << where << ": ErrorNumber::" << value;
                if (found == names.end()) continue;
                number = found->second;
                if (!engine_name) platform_named.insert(number);
            } else if (std::isdigit(static_cast<unsigned char>(value[0]))) {
                number = std::stoi(value);
            } else if (constants.count(value)) {
                number = constants[value];
            } else {
                continue;  // a parameter (the constructors and helpers themselves)
            }
            // Outside the engine a number is raised by its name only: a figure, or a constant of the
            // file's own, could drift from the name every comparison uses.
            EXPECT_TRUE(named || in_engine)
                << where << ": error " << value << " raised without its name of platform/error_number.h";
            // Status::Error(ErrorNumber::kX, "...") gives the engine's standard text and a detail.
            const bool describes = verb == "WithDescription" || !engine_name;
            size_t pos = static_cast<size_t>(it->position() + it->length());
            std::string text = describes ? Literals(s, pos) : "";
            while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
            const bool prefix = !text.empty() && pos < s.size() && s[pos] == '+';
            raises.push_back({number, text, prefix, where});
        }
    }
    return raises;
}

bool Known(const Raise& r) {
    auto fits = [&](const platform::ErrorText& e) {
        if (e.number != r.number) return false;
        if (r.text.empty()) return true;
        const std::string english = e.english;
        if (!r.prefix) return english == r.text;
        return english.compare(0, r.text.size(), r.text) == 0 && english.size() > r.text.size() + 1 &&
               english[r.text.size()] == '@';
    };
    bool standard = false;
    for (const platform::ErrorText& e : platform::StandardErrorTexts())
        standard = standard || e.number == r.number;
    if (!standard) return false;
    for (const platform::ErrorText& e : platform::StandardErrorTexts())
        if (fits(e)) return true;
    for (const platform::ErrorText& e : platform::ErrorWordings())
        if (fits(e)) return true;
    return false;
}

TEST(ErrorTextsTest, EveryNumberAndWordingTheCodeRaisesHasItsTexts) {
    if (!std::filesystem::is_directory(std::filesystem::path(testlib::SourceDir()) / "src"))
        GTEST_SKIP() << "the source tree " << testlib::SourceDir() << " cannot be read from here";
    std::set<int32_t> platform_named;
    const std::vector<Raise> raises = RaisedInSources(platform_named);
    std::set<int32_t> numbers;
    for (const Raise& r : raises) {
        numbers.insert(r.number);
        EXPECT_TRUE(Known(r)) << r.where << ": " << r.number << " \"" << r.text << (r.prefix ? "...\"" : "\"")
                              << " has no English and German text in platform/error_texts.cpp";
    }
    // The scan itself works: it sees the run time's, the operating system's and the engine's numbers.
    for (int32_t expected : {5, 13, 18, 53, 58, 61, 62, 68, 70, 75, 76, 457, 1015, 3022, 3058, 3343, 32811})
        EXPECT_TRUE(numbers.count(expected)) << expected << " not found in the sources";
    EXPECT_GT(raises.size(), 100u);
    // And it reads the raises that name the platform's numbers, in the platform layers and the product.
    for (int32_t expected : {5, 6, 13, 18, 62, 70, 76, 424, 457, 1015, 32811})
        EXPECT_TRUE(platform_named.count(expected)) << expected << " not raised by name in the sources";
}

}  // namespace
