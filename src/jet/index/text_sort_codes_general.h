// jet/index/text_sort_codes_general.h
// The sort orders' codes as generated data (text_sort_codes_general.cpp, written by
// tools/sortkeys/generate_tables.py from measured keys). Only text_sort_codes.cpp reads it.
//
// kCodeStream describes the code units U+0000..U+FFFF in order, as a sequence of records whose
// first byte says what follows:
//   00..3F  a run of (byte & 3F) + 1 characters that contribute nothing to a key
//   40..7F  a run of (byte & 3F) + 1 simple characters, each weighing one more than the one before
//           (its weights read as one big-endian number)
//   80..BF  a run of (byte & 3F) + 1 code units without a code (the surrogates)
//   C0+k    one character of kind k (1 simple, 2 with accents, 3 unprintable, 4 accent modifier),
//           then: weight count, weights, payload count, payload (accent bytes, unprintable code or
//           modifier), East Asian mark (0, 2 or 3)
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::index::general {

extern const uint8_t kCodeStream[];
extern const size_t kCodeStreamSize;

// A character whose weights are those of several letters ("ss" for U+00DF). `confirmed` when
// entries Access stored show how many positions it takes before a text's first accent.
struct Expansion {
    uint16_t code_unit;
    uint8_t elements;
    bool confirmed;
};
extern const Expansion kExpansions[];
extern const size_t kExpansionCount;

// Another sort order, as far as entries Access stored show it: the characters it has a code for,
// in code unit order. weight_size 0: the character's General code; 1 to 4: a character with these
// weight bytes and, where accent is not 0, that accent byte ("w" as an accented "v" in Swedish).
struct OrderCharacter {
    uint16_t code_unit;
    uint8_t weight_size;
    uint8_t weight[4];
    uint8_t accent;
};
// Two characters the order reads as one letter ("lj" in Croatian), in (first, second) order.
// weight_size 0: a letter whose weights no stored entry shows, so text holding it is refused.
// accent: the letter's accent byte ("dž"), 0 for none.
struct OrderPair {
    uint16_t first;
    uint16_t second;
    uint8_t weight_size;
    uint8_t weight[4];
    uint8_t accent;
};
struct MeasuredOrder {
    uint16_t lcid;
    const OrderCharacter* characters;
    size_t count;
    const OrderPair* pairs;
    size_t pair_count;
};
extern const MeasuredOrder kMeasuredOrders[];
extern const size_t kMeasuredOrderCount;

}  // namespace jet::index::general
