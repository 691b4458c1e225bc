#include "platform/error_texts.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform {

namespace {

// Where the texts come from.
//
// English, run-time numbers (5 ... 457): the Visual Basic 6 run time's trappable-error list
// (learn.microsoft.com, previous-versions/visualstudio/visual-basic-6, "Trappable Errors"); 5 as the
// run time raises it ("... or argument"). 1015 is the operating system's ERROR_REGISTRY_CORRUPT.
// 32811 is what the scripting run time's dictionary raises for a missing key.
// English, engine numbers (3003 ... 3464): the texts the engine has always reported
// (jet::ErrorDescription), which follow the DAO 3.6 / Jet 4.0 messages; a test holds the two equal.
//
// German, run-time numbers: the German list of trappable errors of the Visual Basic run time
// (learn.microsoft.com/de-de/office/vba/language/reference/user-interface-help/trappable-errors,
// "Abfangbare Fehler") for 6, 7, 9, 13, 51, 52, 53, 55, 57, 58, 61, 62, 67 and 68 (53 without the
// list's closing full stop, since a file name may follow). 18 and 70 as the run time's own boxes
// show them on a German Windows ("Benutzerunterbrechung aufgetreten", "Zugriff verweigert"; the
// documentation's list words them differently). Every other German run-time text is ours, where
// no German text was found documented: 5 (the list has only the short "Ungültiger Prozeduraufruf"),
// 71, 75, 76, 91, 94, 340, 380, 381, 424, 438, 457, 1015, 32811.
// German, engine numbers: 3343 as the engine reports it on a German Windows ("Nicht erkanntes
// Datenbankformat"); no German list of the Jet/DAO messages was found documented, so every other
// German engine text is ours, faithful to the English.
// The wordings (the second table) are all ours in both languages.
constexpr std::array kStandard = {
    ErrorText{5, "Invalid procedure call or argument", "Ungültiger Prozeduraufruf oder ungültiges Argument"},
    ErrorText{6, "Overflow", "Überlauf"},
    ErrorText{7, "Out of memory", "Nicht genügend Arbeitsspeicher"},
    ErrorText{9, "Subscript out of range", "Index außerhalb des definierten Bereichs"},
    ErrorText{13, "Type mismatch", "Typenkonflikt"},
    ErrorText{18, "User interrupt occurred", "Benutzerunterbrechung aufgetreten"},
    ErrorText{51, "Internal error", "Interner Fehler"},
    ErrorText{52, "Bad file name or number", "Dateiname oder Zahl ist ungültig"},
    ErrorText{53, "File not found", "Die Datei wurde nicht gefunden"},
    ErrorText{55, "File already open", "Datei ist bereits geöffnet"},
    ErrorText{57, "Device I/O error", "Geräte-E/A-Fehler"},
    ErrorText{58, "File already exists", "Datei ist bereits vorhanden"},
    ErrorText{61, "Disk full", "Datenträger voll"},
    ErrorText{62, "Input past end of file", "Eingabe nach dem Dateiende"},
    ErrorText{67, "Too many files", "Zu viele Dateien"},
    ErrorText{68, "Device unavailable", "Gerät nicht verfügbar"},
    ErrorText{70, "Permission denied", "Zugriff verweigert"},
    ErrorText{71, "Disk not ready", "Datenträger nicht bereit"},
    ErrorText{75, "Path/File access error", "Fehler beim Zugriff auf Pfad/Datei"},
    ErrorText{76, "Path not found", "Pfad nicht gefunden"},
    ErrorText{91, "Object variable or With block variable not set",
              "Objektvariable oder With-Blockvariable nicht festgelegt"},
    ErrorText{94, "Invalid use of Null", "Unzulässige Verwendung von Null"},
    ErrorText{340, "Control array element doesn't exist", "Steuerelementfeld-Element existiert nicht"},
    ErrorText{380, "Invalid property value", "Unzulässiger Eigenschaftswert"},
    ErrorText{381, "Invalid property array index", "Unzulässiger Index für Eigenschaftenfeld"},
    ErrorText{424, "Object required", "Objekt erforderlich"},
    ErrorText{438, "Object doesn't support this property or method",
              "Objekt unterstützt diese Eigenschaft oder Methode nicht"},
    ErrorText{457, "This key is already associated with an element of this collection",
              "Dieser Schlüssel ist bereits einem Element dieser Auflistung zugeordnet"},
    ErrorText{1015, "The registry is corrupted.", "Die Registrierung ist beschädigt."},
    ErrorText{
        3003, "Could not start transaction; too many transactions already nested.",
        "Die Transaktion konnte nicht begonnen werden; zu viele Transaktionen sind bereits verschachtelt."},
    ErrorText{3020, "Update or CancelUpdate without AddNew or Edit.",
              "Update oder CancelUpdate ohne AddNew oder Edit."},
    ErrorText{3021, "No current record.", "Kein aktueller Datensatz."},
    ErrorText{
        3022,
        "The changes you requested to the table were not successful because they would create duplicate "
        "values in the index, primary key, or relationship. Change the data in the field or fields that "
        "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
        "try again.",
        "Die von Ihnen vorgenommenen Änderungen an der Tabelle konnten nicht vorgenommen werden, da der "
        "Index, der Primärschlüssel oder die Beziehung doppelte Werte enthalten würde. Ändern Sie die Daten "
        "in dem Feld oder den Feldern mit doppelten Daten, entfernen Sie den Index, oder definieren Sie den "
        "Index so neu, dass doppelte Einträge zulässig sind, und versuchen Sie es erneut."},
    ErrorText{3024, "Could not find file.", "Datei nicht gefunden."},
    ErrorText{3027, "Cannot update. Database or object is read-only.",
              "Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."},
    ErrorText{3034, "You tried to commit or rollback a transaction without first beginning a transaction.",
              "Sie haben versucht, eine Transaktion zu bestätigen oder zurückzusetzen, ohne zuvor eine "
              "Transaktion zu beginnen."},
    ErrorText{3043, "Disk or network error.", "Datenträger- oder Netzwerkfehler."},
    ErrorText{3045, "Could not use the file; file already in use.",
              "Die Datei konnte nicht verwendet werden; sie wird bereits verwendet."},
    ErrorText{3051, "The Microsoft Jet database engine cannot open the file.",
              "Das Microsoft Jet-Datenbankmodul kann die Datei nicht öffnen."},
    ErrorText{3058, "Index or primary key cannot contain a Null value.",
              "Index oder Primärschlüssel darf keinen Nullwert enthalten."},
    ErrorText{3061, "Too few parameters. Expected 1.", "Zu wenige Parameter. Erwartet: 1."},
    ErrorText{
        3070,
        "The Microsoft Jet database engine does not recognize the name as a valid field name or expression.",
        "Das Microsoft Jet-Datenbankmodul erkennt den Namen nicht als gültigen Feldnamen oder Ausdruck."},
    ErrorText{3075, "Syntax error in query expression.", "Syntaxfehler im Abfrageausdruck."},
    ErrorText{
        3078,
        "The Microsoft Jet database engine cannot find the input table or query. Make sure it exists and "
        "that its name is spelled correctly.",
        "Das Microsoft Jet-Datenbankmodul findet die Eingabetabelle oder -abfrage nicht. Stellen Sie "
        "sicher, dass sie vorhanden ist und ihr Name richtig geschrieben ist."},
    ErrorText{3125, "The name is not a valid name.", "Der Name ist kein gültiger Name."},
    ErrorText{3131, "Syntax error in FROM clause.", "Syntaxfehler in der FROM-Klausel."},
    ErrorText{
        3163,
        "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting "
        "less data.",
        "Das Feld ist zu klein für die Datenmenge, die Sie hinzufügen wollten. Versuchen Sie, weniger Daten "
        "einzufügen."},
    ErrorText{3164, "Field cannot be updated.", "Das Feld kann nicht aktualisiert werden."},
    ErrorText{3191, "Cannot define field more than once.", "Ein Feld kann nicht mehrfach definiert werden."},
    ErrorText{3219, "Invalid operation.", "Unzulässige Operation."},
    ErrorText{3251, "Operation is not supported for this type of object.",
              "Die Operation wird für diesen Objekttyp nicht unterstützt."},
    ErrorText{3259, "Invalid field data type.", "Ungültiger Felddatentyp."},
    ErrorText{3265, "Item not found in this collection.", "Element in dieser Auflistung nicht gefunden."},
    ErrorText{3314, "The field cannot contain a Null value.", "Das Feld darf keinen Nullwert enthalten."},
    ErrorText{3315, "Field cannot be a zero-length string.", "Das Feld darf keine leere Zeichenfolge sein."},
    ErrorText{3343, "Unrecognized database format.", "Nicht erkanntes Datenbankformat."},
    ErrorText{3349, "Numeric field overflow.", "Numerischer Feldüberlauf."},
    ErrorText{3420, "Object invalid or no longer set.", "Objekt ungültig oder nicht mehr festgelegt."},
    ErrorText{3464, "Data type mismatch in criteria expression.", "Datentypenkonflikt in Kriterienausdruck."},
    ErrorText{32811, "Element not found", "Element nicht gefunden"},
};

constexpr std::array kWordings = {
    ErrorText{5, "The drive and directory lists are not enabled in this program",
              "Die Laufwerks- und Verzeichnislisten sind in diesem Programm nicht eingeschaltet"},
    ErrorText{7, "The form window class could not be registered",
              "Die Fensterklasse der Formulare konnte nicht registriert werden"},
    ErrorText{7, "The window of control @1 could not be made",
              "Das Fenster des Steuerelements @1 konnte nicht erzeugt werden"},
    ErrorText{7, "The window of form @1 could not be made",
              "Das Fenster des Formulars @1 konnte nicht erzeugt werden"},
    ErrorText{
        70,
        "Permission denied: writing @1 needs the right to change this part of the registry "
        "(administrator rights for HKEY_LOCAL_MACHINE)",
        "Zugriff verweigert: @1 zu schreiben erfordert das Recht, diesen Teil der Registrierung zu ändern "
        "(Administratorrechte für HKEY_LOCAL_MACHINE)"},
    ErrorText{70, "The database is read-only.", "Die Datenbank ist schreibgeschützt."},
    ErrorText{
        70, "Permission denied: the settings registry @1 is held by another program; gave up after @2",
        "Zugriff verweigert: der Einstellungsspeicher @1 ist von einem anderen Programm belegt; nach @2 "
        "aufgegeben"},
    ErrorText{340, "Control array element '@1' doesn't exist",
              "Steuerelementfeld-Element '@1' existiert nicht"},
    ErrorText{1015, "The settings store @1 is damaged at line @2: @3. It is left as it is.",
              "Der Einstellungsspeicher @1 ist in Zeile @2 beschädigt: @3. Er bleibt unverändert."},
    ErrorText{3024, "Could not find file '@1'.", "Datei '@1' nicht gefunden."},
    ErrorText{3045, "Could not use '@1'; file already in use.",
              "'@1' konnte nicht verwendet werden; die Datei wird bereits verwendet."},
    ErrorText{3075, "Syntax error in query expression '@1'.", "Syntaxfehler im Abfrageausdruck '@1'."},
    ErrorText{
        3070,
        "The Microsoft Jet database engine does not recognize '@1' as a valid field name or expression.",
        "Das Microsoft Jet-Datenbankmodul erkennt '@1' nicht als gültigen Feldnamen oder Ausdruck."},
    ErrorText{3163, "Record is too large.", "Datensatz ist zu groß."},
    ErrorText{3219, "A write failed part-way inside the transaction; only Rollback is possible now.",
              "Ein Schreibvorgang innerhalb der Transaktion ist unterwegs gescheitert; möglich ist jetzt nur "
              "noch Rollback."},
    ErrorText{3219, "An index of table '@1' names a column it does not have.",
              "Ein Index der Tabelle '@1' nennt eine Spalte, die sie nicht hat."},
    ErrorText{3219, "Data type conversion error.", "Fehler beim Konvertieren des Datentyps."},
    ErrorText{3219, "Database already exists.", "Die Datenbank ist bereits vorhanden."},
    ErrorText{3219, "Invalid field definition.", "Ungültige Felddefinition."},
    ErrorText{3219, "Table '@1' already exists.", "Die Tabelle '@1' ist bereits vorhanden."},
    ErrorText{3219, "The AutoNumber range is used up.", "Der Wertebereich des AutoWerts ist ausgeschöpft."},
    ErrorText{3219, "The row cannot grow.", "Die Zeile kann nicht wachsen."},
    ErrorText{3219, "The row is already in the index.", "Die Zeile steht bereits im Index."},
    ErrorText{3219, "The table definition is too large.", "Die Tabellendefinition ist zu groß."},
    ErrorText{3219, "The value given for column '@1' does not match its type.",
              "Der für die Spalte '@1' angegebene Wert passt nicht zu ihrem Typ."},
    ErrorText{3219, "Too few values for the columns of table '@1'.",
              "Zu wenige Werte für die Spalten der Tabelle '@1'."},
    ErrorText{3251, "The index key is longer than an index page can hold.",
              "Der Indexschlüssel ist länger, als eine Indexseite fassen kann."},
    ErrorText{3251, "The index key of a row of table '@1' is longer than an index page can hold.",
              "Der Indexschlüssel einer Zeile der Tabelle '@1' ist länger, als eine Indexseite fassen kann."},
    ErrorText{3251, "The value of column '@1' cannot be indexed: @2.",
              "Der Wert der Spalte '@1' kann nicht indiziert werden: @2."},
    ErrorText{3251, "the database has grown past what its usage map can hold",
              "die Datenbank ist über das hinausgewachsen, was ihre Belegungskarte fassen kann"},
    ErrorText{
        3314,
        "The field '@1' cannot contain a Null value because the Required property for this field is set to "
        "True.  Enter a value in this field.",
        "Das Feld '@1' darf keinen Nullwert enthalten, da die Eigenschaft Eingabe erforderlich für dieses "
        "Feld auf Ja gesetzt ist. Geben Sie einen Wert in dieses Feld ein."},
    ErrorText{3315, "Field '@1' cannot be a zero-length string.",
              "Das Feld '@1' darf keine leere Zeichenfolge sein."},
};

// The placeholders' values where `pattern` (with "@1", "@2", ...) matches the start of `text`, and in
// `end` where the match ends; false where it does not match.
bool MatchStart(const std::string& pattern, const std::string& text, std::vector<std::string>& values,
                size_t& end) {
    values.clear();
    size_t p = 0;  // in pattern
    size_t t = 0;  // in text
    while (p < pattern.size()) {
        size_t at = pattern.find('@', p);
        while (at != std::string::npos &&
               (at + 1 >= pattern.size() || pattern[at + 1] < '1' || pattern[at + 1] > '9'))
            at = pattern.find('@', at + 1);
        const std::string literal = pattern.substr(p, at == std::string::npos ? std::string::npos : at - p);
        if (text.compare(t, literal.size(), literal) != 0) return false;
        t += literal.size();
        if (at == std::string::npos) break;
        p = at + 2;
        // The value runs up to the pattern's next literal piece (to the end of the text without one).
        size_t next = pattern.find('@', p);
        while (next != std::string::npos &&
               (next + 1 >= pattern.size() || pattern[next + 1] < '1' || pattern[next + 1] > '9'))
            next = pattern.find('@', next + 1);
        const std::string following =
            pattern.substr(p, next == std::string::npos ? std::string::npos : next - p);
        const size_t stop = following.empty() ? text.size() : text.find(following, t);
        if (stop == std::string::npos) return false;
        values.push_back(text.substr(t, stop - t));
        t = stop;
    }
    end = t;
    return true;
}

std::string Fill(const std::string& pattern, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '@' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < values.size()) out += values[n];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

ErrorLanguage ErrorLanguageOf(int32_t lcid) {
    return (lcid & 0x3FF) == 0x07 ? ErrorLanguage::kGerman : ErrorLanguage::kEnglish;
}

std::span<const ErrorText> StandardErrorTexts() { return kStandard; }
std::span<const ErrorText> ErrorWordings() { return kWordings; }

const char* EnglishDescription(int32_t number) {
    const auto* it = std::lower_bound(kStandard.begin(), kStandard.end(), number,
                                      [](const ErrorText& e, int32_t n) { return e.number < n; });
    return it != kStandard.end() && it->number == number ? it->english
                                                         : "Application-defined or object-defined error";
}

std::string DescriptionIn(int32_t number, const std::string& description, ErrorLanguage language) {
    if (language == ErrorLanguage::kEnglish) return description;
    const ErrorText* best = nullptr;
    size_t best_end = 0;
    std::vector<std::string> best_values;
    std::vector<std::string> values;
    auto consider = [&](const ErrorText& entry) {
        size_t end = 0;
        if (entry.number != number || !MatchStart(entry.english, description, values, end)) return;
        if (best == nullptr || end > best_end) {
            best = &entry;
            best_end = end;
            best_values = values;
        }
    };
    for (const ErrorText& entry : kStandard) consider(entry);
    for (const ErrorText& entry : kWordings) consider(entry);
    if (best == nullptr) return description;
    return Fill(best->german, best_values) + description.substr(best_end);
}

}  // namespace platform
