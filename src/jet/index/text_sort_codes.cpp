/*
 * Turns a UTF-16 code unit, or a pair of them, into the weights and accents a text index key is
 * built from. The General order is unpacked from a compact byte stream into one table on first use
 * and shared by later lookups. Measured orders are sorted arrays searched by bisection; their
 * entries either carry weights of their own or point back to the General table. A result of kind
 * kUnknown means the text cannot be given a key.
 */
#include "jet/index/text_sort_codes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "jet/index/text_sort_codes_general.h"

namespace jet::index {
namespace {

using Kind = TextSortCode::Kind;

constexpr size_t kCodeUnits = 0x10000;
using CodeTable = std::array<TextSortCode, kCodeUnits>;

// The weights of `previous` read as one big-endian number, plus one.
void NextWeight(const TextSortCode& previous, TextSortCode& code) {
    // The whole code is copied, so a run keeps the kind and mark of the character it follows. The
    // carry then moves left: weights 0E 02 FF become 0E 03 00. The number of weights stays the
    // same.
    code = previous;
    for (size_t i = previous.primary_size; i-- > 0;) {
        if (++code.primary[i] != 0) break;
    }
}

// Unpacks the generated stream (its layout is in text_sort_codes_general.h). The stream is ours and
// complete; a record that would run past its end leaves the rest of the table unknown.
std::unique_ptr<CodeTable> Unpack() {
    // Entries start as kUnknown, so whatever the stream does not fill in has no code.
    auto table = std::make_unique<CodeTable>();
    const uint8_t* p = general::kCodeStream;
    const uint8_t* end = p + general::kCodeStreamSize;
    size_t unit = 0;
    while (p < end && unit < kCodeUnits) {
        const uint8_t head = *p++;
        // The low six bits hold the length less one: head 0x45 is a run of 6 characters, each one
        // weight above its predecessor.
        const size_t run = (head & 0x3F) + 1u;
        if (head < 0xC0) {
            for (size_t k = 0; k < run && unit < kCodeUnits; ++k, ++unit) {
                TextSortCode& code = (*table)[unit];
                // Heads 80 to BF match neither branch: their units are passed over and stay
                // kUnknown. A 40 to 7F run needs a unit before it to count from, hence the test
                // for unit 0.
                if (head < 0x40) {
                    code.kind = Kind::kIgnored;
                } else if (head < 0x80 && unit > 0) {
                    NextWeight((*table)[unit - 1], code);
                }
            }
            continue;
        }
        // The order of the tests matters: each proves that the size byte read by the next lies
        // inside the stream. The 3 stands for the two size bytes and the mark, so 2 weights and 1
        // payload byte need 6 bytes.
        if (end - p < 1 || end - p < 3 + p[0] || end - p < 3 + p[0] + p[1 + p[0]]) break;
        TextSortCode& code = (*table)[unit++];
        const uint8_t primary_size = *p++;
        if (primary_size > sizeof code.primary) break;
        code.primary_size = primary_size;
        for (size_t i = 0; i < primary_size; ++i) code.primary[i] = *p++;
        const uint8_t payload_size = *p++;
        const uint8_t* payload = p;
        p += payload_size;
        code.mark = *p++;
        switch (head & 0x3F) {
            case 1:
                code.kind = Kind::kSimple;
                break;
            case 2:
                if (payload_size < 1 || payload_size > 2) return table;
                code.kind = Kind::kInternational;
                code.extra = payload[0];
                code.extra_size = payload_size;
                if (payload_size == 2) code.extra_tail = payload[1];
                break;
            case 3:
            case 4:
                if (payload_size != 1) return table;
                code.kind = (head & 0x3F) == 3 ? Kind::kUnprintable : Kind::kAccentModifier;
                code.extra = payload[0];
                break;
            default:
                return table;
        }
    }
    // This has to follow the stream, because NextWeight copies whole entries: set earlier, a
    // letter count would be overwritten or passed on to the rest of a run.
    for (size_t i = 0; i < general::kExpansionCount; ++i) {
        const general::Expansion& e = general::kExpansions[i];
        (*table)[e.code_unit].elements = e.elements;
        (*table)[e.code_unit].elements_confirmed = e.confirmed;
    }
    return table;
}

const CodeTable& Table() {
    // Initialization of a local static runs once even when several threads arrive together; after
    // that the table is only read.
    static const std::unique_ptr<CodeTable> table = Unpack();
    return *table;
}

const general::MeasuredOrder* FindOrder(uint16_t lcid) {
    for (size_t i = 0; i < general::kMeasuredOrderCount; ++i) {
        if (general::kMeasuredOrders[i].lcid == lcid) return &general::kMeasuredOrders[i];
    }
    return nullptr;
}

// A character (or letter pair) of a measured order that weighs `size` bytes, with an accent byte
// unless `accent` is 0.
TextSortCode OwnCode(const uint8_t* weight, uint8_t size, uint8_t accent) {
    TextSortCode code;
    code.kind = accent == 0 ? TextSortCode::Kind::kSimple : TextSortCode::Kind::kInternational;
    code.primary_size = std::min<uint8_t>(size, sizeof code.primary);
    std::copy(weight, weight + code.primary_size, code.primary);
    if (accent != 0) {
        code.extra = accent;
        code.extra_size = 1;
    }
    return code;
}

}  // namespace

TextSortCode LookUpTextSortCode(uint16_t code_unit) { return Table()[code_unit]; }

bool KnownSortOrder(uint16_t lcid, uint8_t version) {
    if (version != 0) return false;
    return lcid == kGeneralSortOrder || lcid == 0 || FindOrder(lcid) != nullptr;
}

TextSortCode LookUpTextSortCode(uint16_t code_unit, uint16_t lcid) {
    if (lcid == kGeneralSortOrder || lcid == 0) return Table()[code_unit];
    const general::MeasuredOrder* order = FindOrder(lcid);
    if (order == nullptr) return {};
    const general::OrderCharacter* end = order->characters + order->count;
    const general::OrderCharacter* it =
        std::lower_bound(order->characters, end, code_unit,
                         [](const general::OrderCharacter& c, uint16_t unit) { return c.code_unit < unit; });
    // A character the order does not list is refused rather than given its General code, since its
    // place in this order is not known.
    if (it == end || it->code_unit != code_unit) return {};
    if (it->weight_size == 0) return Table()[code_unit];
    return OwnCode(it->weight, it->weight_size, it->accent);
}

bool OrderHasLetterPairs(uint16_t lcid) {
    const general::MeasuredOrder* order = FindOrder(lcid);
    return order != nullptr && order->pair_count > 0;
}

// Sets `code` only for kLetter. On kUnknownLetter the caller must not fall back to the codes of
// the two characters, as it may for kNone.
LetterPair LookUpLetterPair(uint16_t first, uint16_t second, uint16_t lcid, TextSortCode& code) {
    const general::MeasuredOrder* order = FindOrder(lcid);
    if (order == nullptr) return LetterPair::kNone;
    const general::OrderPair* end = order->pairs + order->pair_count;
    const general::OrderPair* it =
        std::lower_bound(order->pairs, end, std::pair(first, second),
                         [](const general::OrderPair& p, const std::pair<uint16_t, uint16_t>& units) {
                             return std::pair(p.first, p.second) < units;
                         });
    if (it == end || it->first != first || it->second != second) return LetterPair::kNone;
    if (it->weight_size == 0) return LetterPair::kUnknownLetter;
    code = OwnCode(it->weight, it->weight_size, it->accent);
    return LetterPair::kLetter;
}

}  // namespace jet::index
