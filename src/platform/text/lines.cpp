#include "platform/text/lines.h"

#include <algorithm>

namespace platform::text {

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    // One allocation for the list: a form has a thousand lines and more.
    lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    size_t start = 0;
    for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', start)) {
        // The CR of a CR LF belongs to the line end; a CR anywhere else is text.
        size_t end = i > start && bytes[i - 1] == '\r' ? i - 1 : i;
        lines.emplace_back(bytes, start, end - start);
        start = i + 1;
    }
    if (start < bytes.size()) lines.emplace_back(bytes, start);
    return lines;
}

}  // namespace platform::text
