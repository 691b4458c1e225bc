#include "platform/text/lines.h"

namespace platform::text {

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        // The CR of a CR LF belongs to the line end; a CR anywhere else is text.
        size_t end = i > start && bytes[i - 1] == '\r' ? i - 1 : i;
        lines.push_back(bytes.substr(start, end - start));
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

}  // namespace platform::text
