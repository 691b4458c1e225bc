// platform/text/lines.h
// Splitting a text into lines as the platform's text streams read them.
#pragma once

#include <string>
#include <vector>

namespace platform::text {

// The lines of `bytes`, each without its end: CR LF, a lone CR and a lone LF all end a line. A last
// line without an end counts; an end at the very end adds no empty line ("a\r\n" is one line).
std::vector<std::string> SplitLines(const std::string& bytes);

}  // namespace platform::text
