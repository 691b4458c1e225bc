// jet/index/text_sort_codes.h
// The General sort order of Jet 4 text indexes (LCID 1033, sort version 0, the order Access 2000
// to 2007 use): for each UTF-16 code unit the bytes it contributes to a key. Letters fold case into
// one primary weight; accented letters take their base letter's weights plus accent bytes in the
// key's trailing section; apostrophe, hyphen and the control characters leave the primary part and
// are recorded apart, so "co-op" sorts next to "coop". The table covers every character of the
// Basic Multilingual Plane; it is generated from measured keys (tools/sortkeys). The surrogates
// have no code: text outside the Basic Multilingual Plane gets no key. Other sort orders are known
// only for the characters that entries Access stored in them show.
#pragma once

#include <cstdint>

namespace jet::index {

struct TextSortCode {
    enum class Kind : uint8_t {
        kUnknown,         // no code: such text cannot be given a key
        kIgnored,         // contributes nothing (U+0000, unassigned code points)
        kSimple,          // primary bytes only
        kInternational,   // primary bytes and one or two accent bytes
        kUnprintable,     // no primary bytes; one code in the key's unprintable section
        kAccentModifier,  // no primary bytes; added to the accent byte of the character before
    };
    Kind kind = Kind::kUnknown;
    uint8_t primary_size = 0;
    uint8_t primary[4] = {0, 0, 0, 0};
    // The accent byte (kInternational), unprintable code (kUnprintable) or the amount added to
    // the accent before (kAccentModifier).
    uint8_t extra = 0;
    uint8_t extra_size = 0;  // accent bytes of kInternational: 1, or 2 with extra_tail
    uint8_t extra_tail = 0;
    // The East Asian mark of kana and related characters (2 or 3), kept in a section of its own;
    // 0 for all other characters.
    uint8_t mark = 0;
    // Letters the primary bytes stand for: 2 for U+00DF ("ss") and the other expansions. Before
    // the first accent of a text Access counts each of them as a position of the accent and
    // unprintable sections; `elements_confirmed` is false where no entry Access stored shows it.
    uint8_t elements = 1;
    bool elements_confirmed = true;
};

// The General sort order's LCID.
constexpr uint16_t kGeneralSortOrder = 0x0409;

// The code of one UTF-16 code unit in the General sort order.
TextSortCode LookUpTextSortCode(uint16_t code_unit);

// True for the sort orders whose keys the engine has: General (1033, version 0; 0 is taken as
// 1033), and orders measured from entries Access stored (1028 Chinese Taiwan, 1041 Japanese, 1042
// Korean, 1045 Polish, 1050 Croatian, 1053 Swedish/Finnish, 1055 Turkish, 2052 Chinese PRC, each
// for the characters its stored entries hold).
bool KnownSortOrder(uint16_t lcid, uint8_t version);
// The code of a code unit in a known sort order; kUnknown where the order has none.
TextSortCode LookUpTextSortCode(uint16_t code_unit, uint16_t lcid);

// Two characters an order reads as one letter: kNone for a pair that is two letters (the codes of
// each apply), kLetter with the letter's code, kUnknownLetter for a letter whose code no stored
// entry shows.
enum class LetterPair : uint8_t { kNone, kLetter, kUnknownLetter };
// True when the order reads some pairs of characters as one letter (so LookUpLetterPair is worth
// asking).
bool OrderHasLetterPairs(uint16_t lcid);
LetterPair LookUpLetterPair(uint16_t first, uint16_t second, uint16_t lcid, TextSortCode& code);

}  // namespace jet::index
