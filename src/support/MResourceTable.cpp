#include "support/MResourceTable.h"

#include <cstdint>

#include "support/MResource.h"

namespace MResourceTable {

namespace {

struct Entry {
    int32_t lId;
    const char* sColumn0;
    const char* sColumn1;  // nullptr: the same text as column 0
};

constexpr const char* kSame = nullptr;

// Texts are stored with the lookup's escapes: a backslash that is to appear is doubled.
constexpr Entry kEntries[] = {
    {0, "Client/Server Projekt to Single Projekt", kSame},
    {1, "Wählen Sie bitte den Namen und das Verzeichnis für das Single Projekt.", kSame},
    {2, "Client-Projekt", kSame},
    {3, "Name", kSame},
    {4, "Verzeichnis", "Path"},
    {5, "Server-Projekt", kSame},
    {6, "Name", kSame},
    {7, "Verzeichnis", "Path"},
    {8, "Single-Projekt", kSame},
    {9, "Name", kSame},
    {10, "Verzeichnis", "Path"},
    {11, "Information", kSame},
    {51, "Abbrechen", "Cancel"},
    {52, "Starten", "Start"},
    {100, "Verzeichnis auswählen", "Verzeichnis Auswählen"},
    {101, "Laufwerk", "Laufwerk Auswahl"},
    {102, "Verzeichnis", "Verzeichnis Auswahl"},
    {103, "Abbrechen", kSame},
    {104, "OK", kSame},
    {500, "Bitte Geben Sie das Single Projekt Pfad an.", kSame},
    {501, "Bitte Geben Sie das Single Projekt Namen an.", kSame},
    {502, "Die Pfad Angabe enthält unerlaubte Zeichen   @1@   .",
     "Die Pfad Angabe enthält unerlaubte Zeichen   @1@  ."},
    {503, "Die Projektname Angabe enthält unerlaubte Zeichen   @1@   .", kSame},
    {504, "Das Verzeichnis '@1@' ist nicht vorhanden", kSame},
    {505, "Laufwerk nicht vorhanden.", kSame},
    {506,
     "Die ausgewählte Verzeichnis ist nicht leer, es können eventuell Dateien überschrieben werden. Wollen "
     "Sie trotzdem weiter machen?",
     kSame},
    {507, "Die Projektnamen dürfen nicht gleichen Namen haben.", kSame},
    {508, "Die OrvellaStudio Pfad konnte nicht gelesen werden.", kSame},
    {509, "Die OrvellaStudio Pfad ist nicht vorhanden.", kSame},
    {510, "Die OrvellaStudio Templates Pfad ist nicht vorhanden.", kSame},
    {511, "Die OrvellaStudio 'Templates\\\\Projects' Pfad ist nicht vorhanden.", kSame},
    {512, "Die OrvellaStudio '\\\\Templates\\\\Projects\\\\Single2' Pfad ist nicht vorhanden.", kSame},
    {513, "Die angegebene Client Projekt ist nicht vorhanden.", kSame},
    {514, "Die angegebene Server Projekt ist nicht vorhanden.", kSame},
    {530,
     "Der Single Projekt Pfad '@1@' ist kein vollständiger Pfad. Bitte geben Sie ihn mit Laufwerk an, z.B. "
     "C:\\\\Projekte\\\\Anlage.",
     "The single project path '@1@' is not a full path. Please give it with its drive, e.g. "
     "C:\\\\Projekte\\\\Anlage."},
    {531, "Der Projektname '@1@' ist unter Windows als Dateiname nicht erlaubt.",
     "The project name '@1@' is not allowed as a file name on Windows."},
    {532,
     "Das Single Projekt Verzeichnis '@1@' enthält Dateien eines Quellprojekts ('@2@'). Bitte wählen Sie ein "
     "anderes Verzeichnis.",
     "The single project directory '@1@' holds files of a source project ('@2@'). Please choose another "
     "directory."},
    {533, "Die Designer Projektdatei '@1@' ist nicht vorhanden.",
     "The designer project file '@1@' does not exist."},
    {534, "Die Projektdatenbank '@1@' kann nicht gelesen werden: @2@",
     "The project database '@1@' cannot be read: @2@"},
    {535, "In das Verzeichnis '@1@' kann nicht geschrieben werden.",
     "The directory '@1@' cannot be written to."},
    {536, "Die Registry '@1@' kann nicht geschrieben werden.", "The registry '@1@' cannot be written to."},
    {537,
     "Der Projektname '@1@' ist bereits für ein anderes Projekt im Verzeichnis '@2@' registriert. Wollen Sie "
     "diesen Eintrag ersetzen?",
     "The project name '@1@' is already registered for another project in '@2@'. Do you want to replace that "
     "entry?"},
    {538, "Der Single Projekt Pfad '@1@' enthält den Ordnernamen '@2@', den Windows nicht erlaubt.",
     "The single project path '@1@' holds the folder name '@2@', which Windows does not allow."},
    {539,
     "Der Single Projekt Pfad '@1@' ist ein Laufwerk oder eine Freigabe. Bitte geben Sie ein Verzeichnis "
     "darin "
     "an, z.B. C:\\\\Projekte\\\\Anlage.",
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
    {804, "OK", kSame},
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
    {1000, "", kSame},
    {1001, "Der Konvertierung dauerte ca. '@1@ sek'", kSame},
    {2000, "Die Konvertierung ist erfolgreich abgeschlossen.", kSame},
    {2001, "Die Designer Daten für den Server werden bearbeitet.", kSame},
    {2002, "Die Designer Daten für den Client werden bearbeitet.", kSame},
    {2003, "Die Gruppenprojekt Daten für den Designer werden bearbeitet.", kSame},
    {2004, "Die Projektsprachen werden bearbeitet.", kSame},
    {2005, "Die Systemdaten werden bearbeitet.", kSame},
    {2006, "Die Formula Daten werden bearbeitet.", kSame},
    {2007, "Die Benutzertexte werden bearbeitet.", kSame},
    {2008, "Die Fonts werden bearbeitet.", kSame},
    {2009, "Die Fontsklassen werden bearbeitet.", kSame},
    {2010, "Die TextFlags werden bearbeitet.", kSame},
    {2011, "Das Projekt wird registriert.", kSame},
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

}  // namespace

void FillMessageTable() {
    for (const Entry& e : kEntries) {
        MResource::AddMessage(e.lId, {e.sColumn0, e.sColumn1 != nullptr ? e.sColumn1 : e.sColumn0});
    }
}

}  // namespace MResourceTable
