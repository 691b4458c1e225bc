// support/text_arena.h
// Storage for many small texts that live as long as the arena: each text (or run of texts stored
// together) is copied once into a block and stays where it is, so views of it remain valid while
// more are added. Blocks are of a fixed size, so the arena never holds twice what it needs nor
// copies what it has to grow, as one ever-growing string would.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace support {

class TextArena {
 public:
    // Copies the texts one after the other into one block; the first byte of the run (nullptr when
    // all are empty).
    const char* Append(std::initializer_list<std::string_view> vTexts);
    void Clear();
    // Bytes held in blocks, for measurements.
    size_t Capacity() const { return lCapacity_; }

 private:
    static constexpr size_t kBlockBytes = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> vBlocks_;
    char* pFree_ = nullptr;
    size_t lFree_ = 0;
    size_t lCapacity_ = 0;
};

}  // namespace support
