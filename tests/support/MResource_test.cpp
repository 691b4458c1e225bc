#include "support/MResource.h"

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "support/MGlobalVars.h"
#include "support/MResourceTable.h"

namespace {

using jet::dao::Variant;
using MResource::GetMessage;

// The reset before a test shields it from whatever ran earlier in the process; the one after keeps
// its texts and language away from later tests, including those of other fixtures.
class MResourceTest : public ::testing::Test {
 protected:
    void SetUp() override { MGlobalVars::ResetGlobals(); }
    void TearDown() override { MGlobalVars::ResetGlobals(); }
};

TEST_F(MResourceTest, EscapesAndPlaceholders) {
    struct Case {
        const char* stored;
        std::vector<Variant> params;
        const char* shown;
    };
    // clang-format off
    const Case kCases[] = {
        // stored                      params            shown                 why
        {"a\\\\b",                     {},               "a\\b"},              // a doubled backslash is one
        {"a\\@b",                      {},               "a@b"},
        {"x\\ny\\tz",                  {},               "x\ny\tz"},
        {"a\\Nb\\qc",                  {},               "aNbqc"},             // unknown pair: only the backslash goes
        {"a\\\\\\",                    {},               "a\\"},               // a backslash at the end is dropped
        {"a\\\\n",                     {},               "a\\n"},              // the shown backslash is not scanned again
        {"a@b",                        {},               "ab"},                // a single "@" vanishes
        {"'@1@ sek'",                  {"12.3"},         "'12.3 sek'"},
        {"@1@-@2@-@1@",                {"a", "b"},       "a-b-a"},
        {"[@ 2@]",                     {"a", "b"},       "[b]"},               // blanks before the number
        {"[@1x@]",                     {"a"},            "[a]"},               // digits up to the first other character
        {"@1@ @3@ @0@ @x@",            {"a", "b"},       "a a a a"},           // no such parameter: the previous one
        {"<@2@>",                      {"a"},            "<>"},                // ... or nothing when it is the first
        {"@1@",                        {"@1@ \\\\ \\n"}, "@1@ \\\\ \\n"},      // parameters are not scanned
        {"@1@|@2@|@3@",                {Variant(5), Variant(true), Variant()}, "5|True|True"},  // Null fails
        {"@1@|@2@",                    {"a", Variant::Empty()}, "a|"},      // Empty is the empty text
        {"Grüße @1@ \\\\ ä",           {"Köln"},         "Grüße Köln \\ ä"},
        {"\\",                         {},               ""},
        {"@",                          {},               ""},
        {"@@",                         {"x"},            ""},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stored);
        MGlobalVars::gcolMessages.RemoveAll();
        MResource::AddMessage(7, {c.stored, ""});
        EXPECT_EQ(GetMessage(7, c.params), c.shown);
    }
}

// A number falls back to "@" and itself both when it has no entry (999) and when its entry is
// empty in each column (1000). The rest of the test follows texts of the real table through both
// columns.
TEST_F(MResourceTest, MissingTextsShowTheirNumber) {
    MResourceTable::FillMessageTable();
    EXPECT_EQ(GetMessage(999), "@999");
    EXPECT_EQ(GetMessage(1000), "@1000");  // empty in both columns
    EXPECT_EQ(GetMessage(-5), "@-5");
    platform::clock::SetDecimalSeparator('.');
    // The number becomes text through the separator set just before, so the same 12.3 reads "12.3"
    // here and "12,3" after the comma is set. A caller passing a fraction gets a text that depends
    // on that setting.
    EXPECT_EQ(GetMessage(1001, {Variant(jet::Value::Double(12.3))}),
              "Der Konvertierung dauerte ca. '12.3 sek'");
    platform::clock::SetDecimalSeparator(',');
    EXPECT_EQ(GetMessage(1001, {Variant(jet::Value::Double(12.3))}),
              "Der Konvertierung dauerte ca. '12,3 sek'");
    platform::clock::SetDecimalSeparator('\0');
    // The three blanks on either side of the placeholder belong to the stored text and stay as
    // they are; only "@1@" is replaced.
    EXPECT_EQ(GetMessage(502, {"<>"}), "Die Pfad Angabe enthält unerlaubte Zeichen   <>   .");
    // The table stores this backslash doubled. Stored singly, it would form an unknown pair with
    // the P and vanish, leaving "TemplatesProjects". New texts that hold a path must double theirs
    // too.
    EXPECT_EQ(GetMessage(511), "Die OrvellaStudio 'Templates\\Projects' Pfad ist nicht vorhanden.");
    EXPECT_EQ(GetMessage(512),
              "Die OrvellaStudio '\\Templates\\Projects\\Single2' Pfad ist nicht vorhanden.");

    // Column 1 where the locale asks for it; an empty column-1 text falls back to column 0.
    MResource::SelectLanguage(1033);
    // SelectLanguage turns the locale id into a column index, and GetMessage goes by that index.
    EXPECT_EQ(MGlobalVars::glLanguage, 1);
    EXPECT_EQ(GetMessage(52), "Start");
    // Entry 2 holds the German words in column 1 as well, so this result comes from column 1 and
    // is not a fallback.
    EXPECT_EQ(GetMessage(2), "Client-Projekt");
    MResource::AddMessage(3000, {"nur deutsch", ""});
    EXPECT_EQ(GetMessage(3000), "nur deutsch");
    // Set directly, since the locale ids tested here lead to column 0 or 1 only. An index beyond
    // the columns of an entry must read column 0, not past the end of its vector.
    MGlobalVars::glLanguage = 7;  // a column no entry has
    EXPECT_EQ(GetMessage(52), "Starten");
}

// English locales choose column 1 and the other ids tried here column 0, including 0 and -1. On
// Windows the low ten bits of a locale id name the language: 1033, 2057 and 3081 each leave 9,
// which is English, while 1031, 2055 and 3079 leave 7, which is German.
TEST_F(MResourceTest, LocaleIdsChooseAColumn) {
    struct Case {
        int32_t lcid;
        int32_t column;
    };
    const Case kCases[] = {
        {1031, 0}, {2055, 0}, {3079, 0},  // German: Germany, Switzerland, Austria
        {1033, 1}, {2057, 1}, {3081, 1},  // English: US, UK, Australia
        {1036, 0}, {1041, 0}, {0, 0},    {-1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lcid);
        MResource::SelectLanguage(c.lcid);
        // The id is kept as given even where it has no column of its own: after 1036 glLCID is
        // 1036 although glLanguage is 0.
        EXPECT_EQ(MGlobalVars::glLCID, c.lcid);
        EXPECT_EQ(MGlobalVars::glLanguage, c.column);
    }
}

TEST_F(MResourceTest, TheTableHoldsEveryEntryInOrder) {
    struct Entry {
        int32_t id;
        const char* column0;
        const char* column1;
    };
    const Entry kEntries[] = {
        {0, "Client/Server Projekt to Single Projekt", "Client/Server Projekt to Single Projekt"},
        {1, "Wählen Sie bitte den Namen und das Verzeichnis für das Single Projekt.",
         "Wählen Sie bitte den Namen und das Verzeichnis für das Single Projekt."},
        {2, "Client-Projekt", "Client-Projekt"},
        {3, "Name", "Name"},
        {4, "Verzeichnis", "Path"},
        {5, "Server-Projekt", "Server-Projekt"},
        {6, "Name", "Name"},
        {7, "Verzeichnis", "Path"},
        {8, "Single-Projekt", "Single-Projekt"},
        {9, "Name", "Name"},
        {10, "Verzeichnis", "Path"},
        {11, "Information", "Information"},
        {51, "Abbrechen", "Cancel"},
        {52, "Starten", "Start"},
        {100, "Verzeichnis auswählen", "Verzeichnis Auswählen"},
        {101, "Laufwerk", "Laufwerk Auswahl"},
        {102, "Verzeichnis", "Verzeichnis Auswahl"},
        {103, "Abbrechen", "Abbrechen"},
        {104, "OK", "OK"},
        {500, "Bitte Geben Sie das Single Projekt Pfad an.", "Bitte Geben Sie das Single Projekt Pfad an."},
        {501, "Bitte Geben Sie das Single Projekt Namen an.", "Bitte Geben Sie das Single Projekt Namen an."},
        {502, "Die Pfad Angabe enthält unerlaubte Zeichen   @1@   .",
         "Die Pfad Angabe enthält unerlaubte Zeichen   @1@  ."},
        {503, "Die Projektname Angabe enthält unerlaubte Zeichen   @1@   .",
         "Die Projektname Angabe enthält unerlaubte Zeichen   @1@   ."},
        {504, "Das Verzeichnis '@1@' ist nicht vorhanden", "Das Verzeichnis '@1@' ist nicht vorhanden"},
        {505, "Laufwerk nicht vorhanden.", "Laufwerk nicht vorhanden."},
        {506,
         "Die ausgewählte Verzeichnis ist nicht leer, es können eventuell Dateien überschrieben werden. "
         "Wollen Sie trotzdem weiter machen?",
         "Die ausgewählte Verzeichnis ist nicht leer, es können eventuell Dateien überschrieben werden. "
         "Wollen Sie trotzdem weiter machen?"},
        {507, "Die Projektnamen dürfen nicht gleichen Namen haben.",
         "Die Projektnamen dürfen nicht gleichen Namen haben."},
        {508, "Die OrvellaStudio Pfad konnte nicht gelesen werden.",
         "Die OrvellaStudio Pfad konnte nicht gelesen werden."},
        {509, "Die OrvellaStudio Pfad ist nicht vorhanden.", "Die OrvellaStudio Pfad ist nicht vorhanden."},
        {510, "Die OrvellaStudio Templates Pfad ist nicht vorhanden.",
         "Die OrvellaStudio Templates Pfad ist nicht vorhanden."},
        {511, "Die OrvellaStudio 'Templates\\\\Projects' Pfad ist nicht vorhanden.",
         "Die OrvellaStudio 'Templates\\\\Projects' Pfad ist nicht vorhanden."},
        {512, "Die OrvellaStudio '\\\\Templates\\\\Projects\\\\Single2' Pfad ist nicht vorhanden.",
         "Die OrvellaStudio '\\\\Templates\\\\Projects\\\\Single2' Pfad ist nicht vorhanden."},
        {513, "Die angegebene Client Projekt ist nicht vorhanden.",
         "Die angegebene Client Projekt ist nicht vorhanden."},
        {514, "Die angegebene Server Projekt ist nicht vorhanden.",
         "Die angegebene Server Projekt ist nicht vorhanden."},
        {530,
         "Der Single Projekt Pfad '@1@' ist kein vollständiger Pfad. Bitte geben Sie ihn mit Laufwerk an, "
         "z.B. C:\\\\Projekte\\\\Anlage.",
         "The single project path '@1@' is not a full path. Please give it with its drive, e.g. "
         "C:\\\\Projekte\\\\Anlage."},
        {531, "Der Projektname '@1@' ist unter Windows als Dateiname nicht erlaubt.",
         "The project name '@1@' is not allowed as a file name on Windows."},
        {532,
         "Das Single Projekt Verzeichnis '@1@' enthält Dateien eines Quellprojekts ('@2@'). Bitte wählen Sie "
         "ein anderes Verzeichnis.",
         "The single project directory '@1@' holds files of a source project ('@2@'). Please choose another "
         "directory."},
        {533, "Die Designer Projektdatei '@1@' ist nicht vorhanden.",
         "The designer project file '@1@' does not exist."},
        {534, "Die Projektdatenbank '@1@' kann nicht gelesen werden: @2@",
         "The project database '@1@' cannot be read: @2@"},
        {535, "In das Verzeichnis '@1@' kann nicht geschrieben werden.",
         "The directory '@1@' cannot be written to."},
        {536, "Die Registry '@1@' kann nicht geschrieben werden.",
         "The registry '@1@' cannot be written to."},
        {537,
         "Der Projektname '@1@' ist bereits für ein anderes Projekt im Verzeichnis '@2@' registriert. Wollen "
         "Sie diesen Eintrag ersetzen?",
         "The project name '@1@' is already registered for another project in '@2@'. Do you want to replace "
         "that entry?"},
        {538, "Der Single Projekt Pfad '@1@' enthält den Ordnernamen '@2@', den Windows nicht erlaubt.",
         "The single project path '@1@' holds the folder name '@2@', which Windows does not allow."},
        {539,
         "Der Single Projekt Pfad '@1@' ist ein Laufwerk oder eine Freigabe. Bitte geben Sie ein Verzeichnis "
         "darin an, z.B. C:\\\\Projekte\\\\Anlage.",
         "The single project path '@1@' is a drive or a share. Please give a directory in it, e.g. "
         "C:\\\\Projekte\\\\Anlage."},
        {540, "Der Single Projekt Pfad '@1@' enthält das Zeichen @2@, das @3@ nicht speichern kann.",
         "The single project path '@1@' holds the character @2@, which @3@ cannot store."},
        {541, "Der Projektname '@1@' enthält das Zeichen @2@, das @3@ nicht speichern kann.",
         "The project name '@1@' holds the character @2@, which @3@ cannot store."},
        {542,
         "Der Name '@1@', den die Konvertierung anlegt, ist zu lang (Länge @2@, das Dateisystem erlaubt "
         "höchstens @3@).",
         "The name '@1@' the conversion makes is too long (length @2@, the file system allows at most @3@)."},
        {543, "die Code Page der Designer Dateien (Windows-1252)",
         "the code page of the designer files (Windows-1252)"},
        {544, "die Sortierfolge der Projektdatenbank", "the sort order of the project database"},
        {800, "Verzeichnis auswählen", "Select Directory"},
        {801, "Laufwerke", "Drives"},
        {802, "Verzeichnisse", "Directories"},
        {803, "Abbrechen", "Cancel"},
        {804, "OK", "OK"},
        {805, "Das angewählte Verzeichnis '@1@' ist nicht vorhanden.",
         "The selected directory '@1@' does not exist!"},
        {806, "Das Laufwerk '@1@' ist nicht bereit.", "The drive '@1@' is not ready."},
        {807, "Bitte legen Sie in das Laufwerk das entsprechende Speichermedium ein.",
         "Please insert a storage media into the drive."},
        {808, "Der Verzeichnisname darf folgende Zeichen nicht enthalten:@1@",
         "The directory name must not contain the characters:@1@"},
        {809, "Das Laufwerk @1@ ist nicht vorhanden.", "The drive @1@ does not exists."},
        {810, "Zielverzeichnis = Quellverzeichnis! Bitte wählen Sie ein anderes Zielverzeichnis.",
         "Source = Destination! Please select another destination directory."},
        {1000, "", ""},
        {1001, "Der Konvertierung dauerte ca. '@1@ sek'", "Der Konvertierung dauerte ca. '@1@ sek'"},
        {2000, "Die Konvertierung ist erfolgreich abgeschlossen.",
         "Die Konvertierung ist erfolgreich abgeschlossen."},
        {2001, "Die Designer Daten für den Server werden bearbeitet.",
         "Die Designer Daten für den Server werden bearbeitet."},
        {2002, "Die Designer Daten für den Client werden bearbeitet.",
         "Die Designer Daten für den Client werden bearbeitet."},
        {2003, "Die Gruppenprojekt Daten für den Designer werden bearbeitet.",
         "Die Gruppenprojekt Daten für den Designer werden bearbeitet."},
        {2004, "Die Projektsprachen werden bearbeitet.", "Die Projektsprachen werden bearbeitet."},
        {2005, "Die Systemdaten werden bearbeitet.", "Die Systemdaten werden bearbeitet."},
        {2006, "Die Formula Daten werden bearbeitet.", "Die Formula Daten werden bearbeitet."},
        {2007, "Die Benutzertexte werden bearbeitet.", "Die Benutzertexte werden bearbeitet."},
        {2008, "Die Fonts werden bearbeitet.", "Die Fonts werden bearbeitet."},
        {2009, "Die Fontsklassen werden bearbeitet.", "Die Fontsklassen werden bearbeitet."},
        {2010, "Die TextFlags werden bearbeitet.", "Die TextFlags werden bearbeitet."},
        {2011, "Das Projekt wird registriert.", "Das Projekt wird registriert."},
        {2012, "Die Konvertierung wurde nicht abgeschlossen. Das Single Projekt wurde nicht registriert.",
         "The conversion did not complete. The single project was not registered."},
        {2013,
         "Die Konvertierung wurde mit @1@ Warnungen abgeschlossen; übersprungene Einträge stehen im Bericht.",
         "The conversion completed with @1@ warnings; the entries skipped are listed in the report."},
        {2014, "Bericht: @1@", "Report: @1@"},
        {2015, "Möchten Sie den Bericht jetzt öffnen?", "Do you want to open the report now?"},
        {2016, "Der Bericht @1@ konnte nicht geöffnet werden.", "The report @1@ could not be opened."},
        {2040, "@1@ Dateien der Quellprojekte wurden nicht übernommen; siehe Bericht",
         "@1@ files of the source projects were not copied; see the report"},
    };
    MResourceTable::FillMessageTable();
    std::vector<std::string> keys;
    for (const Entry& e : kEntries) keys.push_back("R" + std::to_string(e.id));
    EXPECT_EQ(MGlobalVars::gcolMessages.Keys(), keys);
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.id);
        const std::vector<std::string>* texts = MGlobalVars::gcolMessages.Find("R" + std::to_string(e.id));
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(*texts, (std::vector<std::string>{e.column0, e.column1}));
    }
    // A second fill and a second add change nothing.
    MResource::AddMessage(52, {"anders", "other"});
    MResourceTable::FillMessageTable();
    EXPECT_EQ(MGlobalVars::gcolMessages.Count(), static_cast<int32_t>(std::size(kEntries)));
    EXPECT_EQ(GetMessage(52), "Starten");
    EXPECT_EQ(MGlobalVars::gcolMessages.Find("r52"), MGlobalVars::gcolMessages.Find("R52"));
}

// One control of each kind that LocalizeForm has to treat in its own way. The members can pass
// *this to their constructors because the Form base is complete before the first of them is built.
class TestForm : public platform::ui::Form {
 public:
    TestForm() : Form("FTest") {}
    platform::ui::Label lblGroup{*this, "lblGroup"};
    platform::ui::TextBox txtName{*this, "txtName"};
    platform::ui::Label lblBad{*this, "lblBad"};
    platform::ui::CommandButton cmdStart{*this, "cmdStart"};
    platform::ui::ListView lvw{*this, "lvw"};
    platform::ui::TabStrip tabs{*this, "tabs"};
    platform::ui::Label lblPlain{*this, "lblPlain"};
};

// A Tag that holds a number is replaced by that number's text in the caption. Controls with an
// empty or unreadable Tag keep what they had, and one unreadable Tag does not stop the rest from
// being set.
TEST_F(MResourceTest, LocalizeFormSetsCaptionsFromTags) {
    MResourceTable::FillMessageTable();
    TestForm frm;
    frm.SetCaption("vorher");
    frm.lblGroup.SetTag("8");
    frm.txtName.SetTag("3");  // a text box has no caption: it keeps its text
    frm.txtName.SetText("Anlage");
    // Placed ahead of cmdStart and the lists on purpose: their captions are still expected to
    // change, so the failure has to stay confined to this label.
    frm.lblBad.SetTag("acht");  // not a number: only this one stays
    frm.lblBad.SetCaption("alt");
    // Blanks around the number are accepted, so this reads as 52 and gives "Starten".
    frm.cmdStart.SetTag(" 52 ");
    // Each header is its text followed by its own tag. "4" turns h1 into "Verzeichnis", while the
    // empty tag and "x" leave h2 and h3 as they are.
    frm.lvw.column_headers = {{"h1", "4"}, {"h2", ""}, {"h3", "x"}};
    frm.tabs.tabs = {{"t1", "51"}};
    frm.lblPlain.SetCaption("bleibt");
    MResource::LocalizeForm(frm);
    EXPECT_EQ(frm.Caption(), "vorher");  // the form's Tag is empty
    EXPECT_EQ(frm.lblGroup.Caption(), "Single-Projekt");
    EXPECT_EQ(frm.txtName.Text(), "Anlage");
    EXPECT_EQ(frm.lblBad.Caption(), "alt");
    EXPECT_EQ(frm.cmdStart.Caption(), "Starten");
    EXPECT_EQ(frm.lvw.column_headers[0].text, "Verzeichnis");
    EXPECT_EQ(frm.lvw.column_headers[1].text, "h2");
    EXPECT_EQ(frm.lvw.column_headers[2].text, "h3");
    EXPECT_EQ(frm.tabs.tabs[0].text, "Abbrechen");
    EXPECT_EQ(frm.lblPlain.Caption(), "bleibt");
    // Zero is a valid number with a text of its own, so "0" must not be treated like an empty Tag.
    // The second call on the same form also shows that localizing may be repeated.
    frm.SetTag("0");
    MResource::LocalizeForm(frm);
    EXPECT_EQ(frm.Caption(), "Client/Server Projekt to Single Projekt");
}

}  // namespace

namespace {

// Stored texts and parameters of any shape: a text comes back, nothing is thrown.
TEST_F(MResourceTest, AnyTextIsShownWithoutFailing) {
    // Mostly the pieces the scanner reacts to, so that random joins give open placeholders,
    // backslashes at the end and numbers with blanks. "\xC3" is the first byte of a two-byte UTF-8
    // character and often stands without its second.
    const char* alphabet[] = {"@", "\\", "1", "2", " ", "x", "n", "t", "ä", "\xC3", "@1@", "\\\\"};
    // The fixed seed makes every run try the same 3000 texts, so a failure can be repeated.
    uint32_t seed = 99;
    // The multiplication is meant to overflow: unsigned arithmetic wraps at 2^32, which is well
    // defined.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // A text has 0 to 19 pieces. The shift drops the lowest eight bits, which repeat after
        // short cycles in a generator of this kind and would make the choice of pieces too
        // regular.
        for (size_t i = 0, n = next() % 20; i < n; ++i) text += alphabet[(next() >> 8) % std::size(alphabet)];
        MGlobalVars::gcolMessages.RemoveAll();
        // Just one column, unlike the entries of the table, so reading must also cope with a short
        // vector.
        MResource::AddMessage(1, {text});
        std::string shown;
        EXPECT_NO_THROW(shown = GetMessage(1, {"p@1@", Variant()}));
        // The longest parameter, "p@1@", has four characters, so five times the stored length
        // leaves room for texts full of placeholders. The 8 covers short texts: an empty one is
        // shown as "@1", two bytes where the product alone would allow none.
        EXPECT_LE(shown.size(), text.size() * 5 + 8);
    }
}

}  // namespace
