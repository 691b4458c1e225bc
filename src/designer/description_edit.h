// designer/description_edit.h
// The rewrite behind ReplaceInFile, on lines in memory: the description part of a source file is
// every line above its first line holding `Attribute VB_Name = "`. GetSourceFileDescription uses it
// to copy a form and move it to the new project name in one write instead of a copy and a rewrite.
// Body: replace_in_file.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace MGlobalFuntions {

// One edit of a source file's description part, as ReplaceInFile takes it (UTF-8 text).
struct DescriptionEdit {
    std::string sKey;
    bool bOnce = false;
    std::string sFind;
    std::string sReplace;
};

// vLines (Windows-1252 bytes) after one edit: with sKey "" every occurrence of sFind in a line of the
// description part is replaced by sReplace; with another sKey a line holding both sKey and sFind
// becomes sKey=sReplace; with bOnce only the first changed line changes. sKey, sFind and sReplace are
// UTF-8 text; comparisons are exact. vLines is taken by value: a caller that passes its own lines
// with std::move has them edited where they are.
std::vector<std::string> EditDescription(std::vector<std::string> vLines, const std::string& sKey, bool bOnce,
                                         const std::string& sFind, const std::string& sReplace);

// The whole file sBytes (Windows-1252) split into lines as FileSystem::ReadLines splits them, edited
// by EditDescription with each of vEdits in turn, and joined as FileSystem::WriteLines writes them
// (every line ending in CR LF), in one pass over the bytes.
std::string EditDescriptionText(std::string_view sBytes, const std::vector<DescriptionEdit>& vEdits);
// The same into sText (its contents replaced; what it holds already is reused, so a copy of many
// files takes no new memory for each).
void EditDescriptionText(std::string_view sBytes, const std::vector<DescriptionEdit>& vEdits,
                         std::string& sText);

}  // namespace MGlobalFuntions
