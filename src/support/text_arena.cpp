#include "support/text_arena.h"

#include <cstring>

namespace support {

namespace {
char* CopyRun(char* p, std::initializer_list<std::string_view> vTexts) {
    for (std::string_view sText : vTexts) {
        if (sText.empty()) continue;
        std::memcpy(p, sText.data(), sText.size());
        p += sText.size();
    }
    return p;
}
}  // namespace

const char* TextArena::Append(std::initializer_list<std::string_view> vTexts) {
    size_t lBytes = 0;
    for (std::string_view sText : vTexts) lBytes += sText.size();
    if (lBytes == 0) return nullptr;
    if (lBytes > lFree_) {
        // A run larger than a block gets a block of its own; the current block stays open.
        const size_t lSize = lBytes > kBlockBytes / 4 ? lBytes : kBlockBytes;
        // Every byte handed out is written by the copy, so the block is not cleared first.
        vBlocks_.push_back(std::make_unique_for_overwrite<char[]>(lSize));
        lCapacity_ += lSize;
        if (lSize != kBlockBytes) {
            CopyRun(vBlocks_.back().get(), vTexts);
            return vBlocks_.back().get();
        }
        pFree_ = vBlocks_.back().get();
        lFree_ = lSize;
    }
    char* pRun = pFree_;
    pFree_ = CopyRun(pFree_, vTexts);
    lFree_ -= lBytes;
    return pRun;
}

void TextArena::Clear() {
    vBlocks_.clear();
    pFree_ = nullptr;
    lFree_ = 0;
    lCapacity_ = 0;
}

}  // namespace support
