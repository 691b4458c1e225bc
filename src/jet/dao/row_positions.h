// jet/dao/row_positions.h
// Row positions by the 64-bit hash of a key: what a record set's FindFirst lookup holds, one entry
// per row. An open-addressing table of 16-byte slots, one per distinct hash; keys are mostly unique,
// so a hash's first position sits in its slot and only further ones take a list of their own. No
// allocation per row, and the whole table goes at once. Internal to dao.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jet::dao {

class RowPositions {
 public:
    // Makes room for `keys` distinct hashes.
    void Reserve(size_t keys);
    // Adds `position` under `hash` (not there yet).
    void Add(uint64_t hash, uint32_t position);
    // Removes `position` from under `hash`; nothing when it is not there.
    void Remove(uint64_t hash, uint32_t position);
    // Calls visit(position) for the positions under `hash`, ascending, until it returns true; true
    // when one did.
    template <typename Visit>
    bool Find(uint64_t hash, const Visit& visit) const {
        const size_t at = IndexOf(hash);
        if (at == kNowhere || slots_[at].first == kNoRow) return false;
        const Slot& slot = slots_[at];
        if (visit(slot.first)) return true;
        if (slot.rest == kNoList) return false;
        for (uint32_t position : rest_[slot.rest])
            if (visit(position)) return true;
        return false;
    }

 private:
    static constexpr uint32_t kUnused = UINT32_MAX;     // `first` of a slot no hash has taken
    static constexpr uint32_t kNoRow = UINT32_MAX - 1;  // `first` of a hash with no position left
    static constexpr uint32_t kNoList = UINT32_MAX;
    struct Slot {
        uint64_t hash = 0;
        uint32_t first = kUnused;  // the smallest position under the hash
        uint32_t rest = kNoList;   // index in rest_ of the further positions, ascending
    };
    static constexpr size_t kNowhere = SIZE_MAX;
    size_t IndexOf(uint64_t hash) const;  // the hash's slot, kNowhere when it has none
    Slot& Take(uint64_t hash);            // the hash's slot, taken now when it has none
    void Grow();

    std::vector<Slot> slots_;  // a power of two in size, or empty
    size_t taken_ = 0;
    std::vector<std::vector<uint32_t>> rest_;
};

}  // namespace jet::dao
