// jet/storage/header_page.h
// Decoding of page 0: tells a Jet 4 file from everything else and reads the few fields the engine
// needs. Refuses (kUnrecognizedFormat with a detail saying why) Jet 3 and ACE files, other engines'
// files, encrypted files and files with a database password, since the engine reads neither.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "jet/result.h"
#include "jet/storage/page_format.h"

namespace jet::storage {

struct HeaderInfo {
    uint8_t version = 0;
    uint16_t code_page = 0;
    uint32_t database_key = 0;
    uint16_t sort_order = 0x0409;
    uint8_t sort_version = 0;
    double creation_date = 0;
    uint32_t msys_objects_page = 2;
};

// The 128-byte mask over page 0 bytes 0x18..0x97 (the RC4 key stream for C7 DA 39 6B).
const std::array<uint8_t, 128>& HeaderMask();
// XORs the mask over a page-0 image in place; applying it twice restores the bytes.
void ApplyHeaderMask(std::span<uint8_t, kPageSize> page0);
// The first `length` bytes of the RC4 key stream for `key`.
void Rc4KeyStream(std::span<const uint8_t> key, std::span<uint8_t> out);

// Decodes a page-0 image as stored in the file.
Result<HeaderInfo> DecodeHeaderPage(std::span<const uint8_t, kPageSize> stored);

}  // namespace jet::storage
