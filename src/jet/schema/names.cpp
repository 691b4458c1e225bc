#include "jet/schema/names.h"

#include "jet/schema/case_folding.h"
#include "jet/unicode.h"

namespace jet::schema {

std::string FoldName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
            ++i;
            continue;
        }
        size_t start = i;
        const int32_t cp = unicode::NextUtf8(name, &i);
        if (cp == unicode::kIllFormed) {
            out.append(name, start, i - start);  // not UTF-8: kept as it is
            continue;
        }
        const CaseFolding* f = FindCaseFolding(static_cast<char32_t>(cp));
        if (f == nullptr) {
            out.append(name, start, i - start);
            continue;
        }
        for (char32_t to : f->to) {
            if (to != 0) unicode::AppendUtf8(to, &out);
        }
    }
    return out;
}

bool NamesEqual(const std::string& a, const std::string& b) { return a == b || FoldName(a) == FoldName(b); }

}  // namespace jet::schema
