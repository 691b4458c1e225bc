/*
 * Finds a hash's slot by linear probing from a spread start index, wrapping with a mask that
 * relies on the power-of-two size. Add goes through Take, which claims a slot when the hash has
 * none; Remove goes through IndexOf, which never claims one. Probes end at an unused slot, so the
 * table must never fill up.
 */
#include "jet/dao/row_positions.h"

#include <algorithm>

namespace jet::dao {
namespace {

// Spreads the hash's bits over the low ones that pick the slot.
size_t Spread(uint64_t hash) {
    return static_cast<size_t>((hash ^ (hash >> 32)) * 0x9E3779B97F4A7C15ull >> 16);
}

}  // namespace

void RowPositions::Reserve(size_t keys) {
    size_t size = 16;
    while (size * 7 < keys * 10) size *= 2;  // at most 70 % full
    if (size <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    taken_ = 0;
    for (const Slot& slot : old) {
        if (slot.first == kUnused) continue;
        // Copies the whole slot, so its `rest` index stays valid: the lists in rest_ do not move.
        Take(slot.hash) = slot;
    }
}

void RowPositions::Grow() { Reserve(slots_.size() * 7 / 10 + 1); }

size_t RowPositions::IndexOf(uint64_t hash) const {
    if (slots_.empty()) return kNowhere;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Spread(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.first == kUnused) return kNowhere;
        if (slot.hash == hash) return i;
    }
}

RowPositions::Slot& RowPositions::Take(uint64_t hash) {
    // Growing comes before probing because it replaces slots_ and would leave a found reference
    // dangling. With 16 slots, the twelfth hash (120 > 112) doubles the table to 32.
    if ((taken_ + 1) * 10 > slots_.size() * 7) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Spread(hash) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.first == kUnused) {
            ++taken_;
            slot.hash = hash;
            slot.first = kNoRow;
            return slot;
        }
        if (slot.hash == hash) return slot;
    }
}

void RowPositions::Add(uint64_t hash, uint32_t position) {
    Slot& slot = Take(hash);
    if (slot.first == kNoRow) {
        slot.first = position;
        return;
    }
    // Keeps the smallest in the slot: adding 3 where `first` is 5 leaves 3 there and sends 5 to
    // the list.
    if (position < slot.first) std::swap(position, slot.first);
    if (slot.rest == kNoList) {
        slot.rest = static_cast<uint32_t>(rest_.size());
        rest_.emplace_back();
    }
    std::vector<uint32_t>& rest = rest_[slot.rest];
    rest.insert(std::lower_bound(rest.begin(), rest.end(), position), position);
}

void RowPositions::Remove(uint64_t hash, uint32_t position) {
    const size_t at = IndexOf(hash);
    if (at == kNowhere || slots_[at].first == kNoRow) return;
    Slot* slot = &slots_[at];
    std::vector<uint32_t>* rest = slot->rest == kNoList ? nullptr : &rest_[slot->rest];
    if (position == slot->first) {
        if (rest == nullptr || rest->empty()) {
            // The slot stays taken, since marking it unused would cut off hashes that probed past
            // it.
            slot->first = kNoRow;
        } else {
            slot->first = rest->front();
            rest->erase(rest->begin());
        }
        return;
    }
    if (rest == nullptr) return;
    auto it = std::lower_bound(rest->begin(), rest->end(), position);
    if (it != rest->end() && *it == position) rest->erase(it);
}

}  // namespace jet::dao
