#include "jet/dao/lookup_positions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "jet/query/criteria.h"

namespace jet::dao {
namespace {

// Values held in the array at most this far apart, beside the rows it holds: a few slots of four
// bytes per row, which is less than the hashed table's slots take.
constexpr size_t kSlotsPerRow = 4;
constexpr size_t kLeastSpan = 1024;
// Integers a double holds exactly, and far inside what the array's arithmetic takes.
constexpr double kLargestInteger = 9007199254740992.0;  // 2^53

}  // namespace

bool LookupPositions::IntegerOf(std::string_view key, int64_t& value) {
    double number = 0;
    if (!query::NumberOfKey(key, number)) return false;
    if (!(std::fabs(number) < kLargestInteger) || std::trunc(number) != number) return false;
    value = static_cast<int64_t>(number);
    return true;
}

void LookupPositions::Reserve(size_t keys) {
    reserved_ = std::max(reserved_, keys);
    if (hashed_) by_hash_.Reserve(keys);
}

bool LookupPositions::Cover(int64_t value) {
    if (at_.empty()) {
        base_ = value;
        at_.assign(std::max<size_t>(kLeastSpan, reserved_ + 1), kNone);
        return true;
    }
    const int64_t end = base_ + static_cast<int64_t>(at_.size());
    if (value >= base_ && value < end) return true;
    const int64_t new_end = std::max(value + 1, end);
    const auto needed = static_cast<uint64_t>(new_end - std::min(value, base_));
    const uint64_t allowed = kSlotsPerRow * std::max(count_ + 1, reserved_) + kLeastSpan;
    if (needed > allowed) return false;
    // The room at least doubles, on the side the value is, so that IDs coming in order (either
    // way) cost a copy of the array now and then only.
    const auto size = static_cast<int64_t>(std::min(allowed, std::max<uint64_t>(needed, 2 * at_.size())));
    const int64_t new_base = value < base_ ? new_end - size : base_;
    std::vector<uint32_t> grown(static_cast<size_t>(size), kNone);
    std::copy(at_.begin(), at_.end(), grown.begin() + (base_ - new_base));
    at_ = std::move(grown);
    base_ = new_base;
    return true;
}

void LookupPositions::ToHashed() {
    hashed_ = true;
    by_hash_.Reserve(std::max(count_, reserved_));
    std::string key;
    for (size_t i = 0; i < at_.size(); ++i) {
        if (at_[i] == kNone) continue;
        key.clear();
        query::AppendNumberLiteralKey(static_cast<double>(base_ + static_cast<int64_t>(i)),
                                      ColumnType::kDouble, key);
        by_hash_.Add(HashOf(key), at_[i]);
    }
    at_ = {};
    count_ = 0;
}

void LookupPositions::Add(std::string_view key, uint32_t position) {
    if (!hashed_) {
        int64_t value = 0;
        if (IntegerOf(key, value) && Cover(value)) {
            uint32_t& slot = at_[static_cast<size_t>(value - base_)];
            if (slot == kNone) {
                slot = position;
                ++count_;
                return;
            }
        }
        ToHashed();
    }
    by_hash_.Add(HashOf(key), position);
}

void LookupPositions::Remove(std::string_view key, uint32_t position) {
    if (hashed_) {
        by_hash_.Remove(HashOf(key), position);
        return;
    }
    int64_t value = 0;
    if (!IntegerOf(key, value) || value < base_ || value - base_ >= static_cast<int64_t>(at_.size())) return;
    uint32_t& slot = at_[static_cast<size_t>(value - base_)];
    if (slot != position) return;
    slot = kNone;
    --count_;
}

}  // namespace jet::dao
