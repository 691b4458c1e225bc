#include "jet/schema/names.h"

namespace jet::schema {

std::string FoldName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c + 32));
        } else if (c == 0xC3 && i + 1 < name.size()) {
            // U+00C0..U+00DE (but U+00D7, the multiplication sign) is C3 80..C3 9E in UTF-8.
            unsigned char d = static_cast<unsigned char>(name[i + 1]);
            out.push_back(static_cast<char>(c));
            out.push_back(static_cast<char>(d >= 0x80 && d <= 0x9E && d != 0x97 ? d + 0x20 : d));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

bool NamesEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    return a == b || FoldName(a) == FoldName(b);
}

}  // namespace jet::schema
