#include "platform/text/lines.h"

#include <algorithm>

namespace platform::text {

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    // One allocation for the list: a form has a thousand lines and more.
    lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    ForEachLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace platform::text
