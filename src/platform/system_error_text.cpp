#include "platform/system_error_text.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace platform {

namespace {

struct SystemText {
    int code;
    const char* english;
    const char* german;
};

// The C library's (glibc's) messages for the error codes a failed file, folder or lock call can give
// beside those the platform's errors name by number: English as strerror gives them in the C locale,
// German as the library's German translation (libc.mo, "de") gives them.
constexpr std::array kTexts = {
    SystemText{EIO, "Input/output error", "Eingabe-/Ausgabefehler"},
    SystemText{ENXIO, "No such device or address",
               "Kein passendes Gerät bzw. keine passende Adresse gefunden"},
    SystemText{EBADF, "Bad file descriptor", "Ungültiger Dateideskriptor"},
    SystemText{EAGAIN, "Resource temporarily unavailable", "Die Ressource ist zur Zeit nicht verfügbar"},
    SystemText{ENOMEM, "Cannot allocate memory", "Nicht genügend Hauptspeicher verfügbar"},
    SystemText{EBUSY, "Device or resource busy", "Das Gerät oder die Ressource ist belegt"},
    SystemText{EXDEV, "Invalid cross-device link", "Ungültiger Link über Gerätegrenzen hinweg"},
    SystemText{ENODEV, "No such device", "Kein passendes Gerät gefunden"},
    SystemText{EISDIR, "Is a directory", "Ist ein Verzeichnis"},
    SystemText{EINVAL, "Invalid argument", "Das Argument ist ungültig"},
    SystemText{ENFILE, "Too many open files in system", "Zu viele offene Dateien im System"},
    SystemText{EMFILE, "Too many open files", "Zu viele offene Dateien"},
#ifdef ETXTBSY  // not in every C run time
    SystemText{ETXTBSY, "Text file busy", "Das Programm kann nicht ausgeführt oder verändert werden (busy)"},
#endif
    SystemText{EFBIG, "File too large", "Die Datei ist zu groß"},
    SystemText{ESPIPE, "Illegal seek", "Nicht erlaubter Seek"},
    SystemText{EMLINK, "Too many links", "Zu viele Links"},
    SystemText{ENAMETOOLONG, "File name too long", "Der Dateiname ist zu lang"},
    SystemText{ENOLCK, "No locks available", "Keine Sperren verfügbar"},
    SystemText{ENOTEMPTY, "Directory not empty", "Das Verzeichnis ist nicht leer"},
#ifdef ELOOP  // not in every C run time
    SystemText{ELOOP, "Too many levels of symbolic links", "Zu viele Ebenen aus symbolischen Links"},
#endif
#ifdef EOVERFLOW  // not in every C run time
    SystemText{EOVERFLOW, "Value too large for defined data type",
               "Der Wert ist zu groß für den definierten Datentyp"},
#endif
#ifdef ENOTCONN  // not in every C run time
    SystemText{ENOTCONN, "Transport endpoint is not connected", "Der Socket ist nicht verbunden"},
#endif
#ifdef ETIMEDOUT  // not in every C run time
    SystemText{ETIMEDOUT, "Connection timed out", "Die Wartezeit für die Verbindung ist abgelaufen"},
#endif
#ifdef EHOSTDOWN  // not in every C run time
    SystemText{EHOSTDOWN, "Host is down", "Der Rechner ist nicht aktiv"},
#endif
#ifdef ESTALE  // not in every C run time
    SystemText{ESTALE, "Stale file handle", "Veraltete Dateizugriffsnummer (file handle)"},
#endif
#ifdef ECANCELED  // not in every C run time
    SystemText{ECANCELED, "Operation canceled", "Die Operation wird abgebrochen"},
#endif
};

}  // namespace

std::string ErrnoText(int err, ErrorLanguage language) {
    const auto* it =
        std::find_if(kTexts.begin(), kTexts.end(), [&](const SystemText& t) { return t.code == err; });
    if (it == kTexts.end()) {
        return (language == ErrorLanguage::kGerman ? "Systemfehler " : "system error ") + std::to_string(err);
    }
    return language == ErrorLanguage::kGerman ? it->german : it->english;
}

}  // namespace platform
