// platform/error_texts.h
// The descriptions of every error number the product can show, in English and German: the Visual
// Basic run time's numbers the platform layers and the product raise, the operating system's, and the
// engine's (DAO/Jet). Errors are raised with the English text, as the engine and the platform layers
// have always reported them; the place that shows an error asks DescriptionIn for the text in the
// user's language. A detail the raiser put after the description (a file, a column, a page) stays
// where it is, after the translated text.
//
// Besides the standard text of a number, the table holds the wordings of our own that name an object
// inside the description ("Could not use '@1'; file already in use."): there "@1", "@2", ... stand
// for the names, and the German wording takes them over unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

enum class ErrorLanguage { kEnglish, kGerman };

// German for every locale whose primary language is German (1031 and its neighbours 2055, 3079, ...),
// English for every other one, 0 (not chosen yet) included.
ErrorLanguage ErrorLanguageOf(int32_t lcid);

struct ErrorText {
    int32_t number;
    const char* english;
    const char* german;
};

// The standard description of each number, one entry a number, in ascending order.
std::span<const ErrorText> StandardErrorTexts();
// The wordings of our own, each under the number it is raised with.
std::span<const ErrorText> ErrorWordings();

// The standard English description of `number`; "Application-defined or object-defined error" for a
// number the table lacks.
const char* EnglishDescription(int32_t number);

// `description` as raised with `number` (English, perhaps followed by a detail), in `language`:
// the longest standard text or wording of that number the description begins with is replaced by its
// German form, and the rest is kept. A description the table does not know is returned as it is.
std::string DescriptionIn(int32_t number, const std::string& description, ErrorLanguage language);

}  // namespace platform
