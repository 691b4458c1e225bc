// jet/dao/lookup_positions.h
// Row positions by a lookup's composite key (query::BoundCriteria::CompositeKey): what a record
// set's FindFirst lookup holds. The common lookup, one integer column whose values are distinct and
// close together (an AutoNumber ID), is held as one array indexed by the value, which a search, an
// added row and a scan in ID order reach without hashing and mostly without a cache miss. Any other
// key (text, a fraction, a value far off the others, a second row with the same value) turns the
// whole lookup, for good, into positions by the key's hash (row_positions.h). Either way a search
// visits the positions in ascending order. Internal to dao.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "jet/dao/row_positions.h"

namespace jet::dao {

class LookupPositions {
 public:
    // Makes room for `keys` rows.
    void Reserve(size_t keys);
    // Adds `position` under `key` (not there yet).
    void Add(std::string_view key, uint32_t position);
    // Removes `position` from under `key`; nothing when it is not there.
    void Remove(std::string_view key, uint32_t position);
    // Calls visit(position) for the positions under `key` (and, when held by hash, those of keys
    // whose hash collides with it), ascending, until it returns true; true when one did.
    template <typename Visit>
    bool Find(std::string_view key, const Visit& visit) const {
        if (!hashed_) {
            int64_t value = 0;
            if (!IntegerOf(key, value) || value < base_ || value - base_ >= static_cast<int64_t>(at_.size()))
                return false;
            const uint32_t position = at_[static_cast<size_t>(value - base_)];
            return position != kNone && visit(position);
        }
        return by_hash_.Find(HashOf(key), visit);
    }
    // Whether the positions are held by hash (for tests).
    bool hashed() const { return hashed_; }

 private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static uint64_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    // The integer a single number key stands for; false for any other key.
    static bool IntegerOf(std::string_view key, int64_t& value);
    // Makes `value` fit the array, when that keeps the array small beside the rows it holds.
    bool Cover(int64_t value);
    // Moves every position into by_hash_.
    void ToHashed();

    bool hashed_ = false;
    // Not hashed: at_[v - base_] is the position of the row whose value is v, kNone when none.
    int64_t base_ = 0;
    std::vector<uint32_t> at_;
    size_t count_ = 0;     // positions in at_
    size_t reserved_ = 0;  // what Reserve asked for
    RowPositions by_hash_;
};

}  // namespace jet::dao
