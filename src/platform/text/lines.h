// platform/text/lines.h
// Splitting a text into lines as the platform's text streams read them.
#pragma once

#include <string>
#include <vector>

namespace platform::text {

// The lines of `bytes`, each without its end: a line ends at LF, and a CR just before that LF is
// dropped with it; a CR anywhere else is part of the line's text, so a file with lone CRs comes back
// byte for byte when its lines are written with CR LF. A last line without an end counts; an end at
// the very end adds no empty line ("a\r\n" is one line).
std::vector<std::string> SplitLines(const std::string& bytes);

}  // namespace platform::text
