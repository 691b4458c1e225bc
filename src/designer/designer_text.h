// designer/designer_text.h
// The few text rules the designer copy shares: keys and names compared without regard to case (the
// project format's keys and the marker names are ASCII, so folding ASCII letters is exact for them),
// blanks trimmed as the project format pads them, and one non-overlapping left-to-right replace.
#pragma once

#include <string>

namespace MCopyDesignerFiles {

// a and b equal when ASCII letters are folded; other bytes compare exactly.
bool IsSameText(const std::string& a, const std::string& b);
// s without leading and trailing blanks (only " ", as the project format writes them).
std::string TrimBlanks(const std::string& s);
// s with every occurrence of sFind replaced by sReplace, scanning left to right; s itself when sFind
// is empty.
std::string ReplaceAll(const std::string& s, const std::string& sFind, const std::string& sReplace);

}  // namespace MCopyDesignerFiles
