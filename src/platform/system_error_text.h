// platform/system_error_text.h
// The operating system's own description of a failed host call's error code, in English or German.
// On Windows the system describes its codes (FormatMessageW in the language asked for, in the user's
// own where the system lacks that one); for an errno the C library's texts are the table's, its
// English messages and their German translation. The platform's errors give it where their number
// alone would leave the cause open (75 "Path/File access error" for an input/output error, a name too
// long, a busy file).
#pragma once

#include <cstdint>
#include <string>

#include "platform/error_texts.h"

namespace platform {

// Never empty: a code without a text is described by its number.
std::string ErrnoText(int err, ErrorLanguage language);
// The same for a Win32 error code (GetLastError). Windows builds only.
std::string WindowsErrorText(uint32_t code, ErrorLanguage language);

}  // namespace platform
