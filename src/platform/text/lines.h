// platform/text/lines.h
// Splitting a text into lines as the platform's text streams read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// The lines of `bytes`, each without its end: a line ends at LF, and a CR just before that LF is
// dropped with it; a CR anywhere else is part of the line's text, so a file with lone CRs comes back
// byte for byte when its lines are written with CR LF. A last line without an end counts; an end at
// the very end adds no empty line ("a\r\n" is one line).
std::vector<std::string> SplitLines(const std::string& bytes);

// Calls `each` with every line of `bytes` as SplitLines splits them, in order, without copying them.
template <class Each>
void ForEachLine(std::string_view bytes, Each each) {
    size_t start = 0;
    for (size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', start)) {
        // The CR of a CR LF belongs to the line end; a CR anywhere else is text.
        size_t end = i > start && bytes[i - 1] == '\r' ? i - 1 : i;
        each(bytes.substr(start, end - start));
        start = i + 1;
    }
    if (start < bytes.size()) each(bytes.substr(start));
}

}  // namespace platform::text
