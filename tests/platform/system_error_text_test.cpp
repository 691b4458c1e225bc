#include "platform/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/current_error.h"
#include "platform/error.h"

namespace {

using platform::ErrorLanguage;

TEST(SystemErrorTextTest, ErrnoTextsByLanguage) {
    struct Case {
        int err;
        ErrorLanguage language;
        std::string text;
    };
    const Case cases[] = {
        {EIO, ErrorLanguage::kEnglish, "Input/output error"},
        {EIO, ErrorLanguage::kGerman, "Eingabe-/Ausgabefehler"},
        {ENAMETOOLONG, ErrorLanguage::kEnglish, "File name too long"},
        {ENAMETOOLONG, ErrorLanguage::kGerman, "Der Dateiname ist zu lang"},
        {ENOTEMPTY, ErrorLanguage::kGerman, "Das Verzeichnis ist nicht leer"},
        {EBUSY, ErrorLanguage::kGerman, "Das Gerät oder die Ressource ist belegt"},
        {EMFILE, ErrorLanguage::kEnglish, "Too many open files"},
        {4711, ErrorLanguage::kEnglish, "system error 4711"},
        {4711, ErrorLanguage::kGerman, "Systemfehler 4711"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ErrnoText(c.err, c.language), c.text) << c.err;
}

// An errno that has no number of its own is 75, with the file and the system's reason after it, both
// in the language errors are shown in; the numbers of their own stay as they were.
TEST(SystemErrorTextTest, TheAccessErrorGivesTheSystemsReason) {
    auto shown = [](int err) {
        try {
            throw platform::Error::FromErrno(err, "C:\\Projekte\\Neu\\Anlage.ovs");
        } catch (...) {
            return platform::CurrentError();
        }
    };
    platform::SetErrorLanguage(ErrorLanguage::kEnglish);
    EXPECT_EQ(shown(EIO).number, 75);
    EXPECT_EQ(shown(EIO).description,
              "Path/File access error: C:\\Projekte\\Neu\\Anlage.ovs (Input/output error)");
    EXPECT_EQ(shown(ENOENT).description, "File not found: C:\\Projekte\\Neu\\Anlage.ovs");
    EXPECT_EQ(platform::Error::FromErrno(EBUSY).description(),
              "Path/File access error: Device or resource busy");
    platform::SetErrorLanguage(ErrorLanguage::kGerman);
    EXPECT_EQ(shown(EIO).description,
              "Fehler beim Zugriff auf Pfad/Datei: C:\\Projekte\\Neu\\Anlage.ovs (Eingabe-/Ausgabefehler)");
    EXPECT_EQ(shown(EACCES).description, "Zugriff verweigert: C:\\Projekte\\Neu\\Anlage.ovs");
    EXPECT_EQ(shown(ENOSPC).number, 61);
    EXPECT_EQ(shown(ENOSPC).description, "Datenträger voll");
    platform::SetErrorLanguage(ErrorLanguage::kEnglish);
}

}  // namespace
