// jet/index/text_sort_codes.h
// The General sort order of Jet 4 text indexes (LCID 1033, sort version 0, the order Access 2000
// to 2007 use): for each character the bytes it contributes to a key. Letters fold case into one
// primary weight; accented letters take their base letter's weight plus an accent byte in the
// key's trailing section; apostrophe and hyphen are left out of the primary part and recorded
// apart, so "co-op" sorts next to "coop". The table covers U+0000..U+017F (ASCII, Latin-1,
// Latin Extended-A) and the other characters of Windows code page 1252.
#pragma once

#include <cstdint>

namespace jet::index {

struct TextSortCode {
    enum class Kind : uint8_t {
        kUnknown,        // not in our table: such text cannot be given a key
        kIgnored,        // contributes nothing (U+0000)
        kSimple,         // primary bytes only
        kInternational,  // primary bytes and one accent byte
        kUnprintable,    // no primary bytes; one code in the key's unprintable section
    };
    Kind kind = Kind::kUnknown;
    uint8_t primary_size = 0;
    uint8_t primary[2] = {0, 0};
    uint8_t extra = 0;  // accent byte (kInternational) or unprintable code (kUnprintable)
};

// The code of one UTF-16 code unit.
TextSortCode LookUpTextSortCode(uint16_t code_unit);

}  // namespace jet::index
