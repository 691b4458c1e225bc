// jet/storage/page_slots.h
// A map from page numbers to values, for the page file's own bookkeeping (the pages it caches and
// the pages a transaction holds): a position per page number in a flat array and the values packed
// together, so a lookup is two array reads instead of hashing, and a walk over the values visits
// only them. Costs four bytes per page number up to the highest one stored (2 MiB for a file of
// 2 GB), kept until the object goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace jet::storage {

template <typename T>
class PageSlots {
 public:
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }

    T* find(uint32_t number) {
        if (number >= position_.size() || position_[number] == 0) return nullptr;
        return &values_[position_[number] - 1].second;
    }
    const T* find(uint32_t number) const { return const_cast<PageSlots*>(this)->find(number); }
    // The value of `number`, value-initialised when it had none.
    T& operator[](uint32_t number) {
        if (T* found = find(number)) return *found;
        if (number >= position_.size()) position_.resize(std::max<size_t>(number + 1, 2 * position_.size()));
        values_.emplace_back(number, T{});
        position_[number] = static_cast<uint32_t>(values_.size());
        return values_.back().second;
    }
    // Takes out `number`'s value, if it has one.
    void erase(uint32_t number) {
        if (number < position_.size() && position_[number] != 0) erase_at(position_[number] - 1);
    }
    void clear() {
        for (const auto& [number, value] : values_) position_[number] = 0;
        values_.clear();
    }

    // The values in storage order, for walks: erase_at(i) puts the last value at position i.
    uint32_t number_at(size_t i) const { return values_[i].first; }
    T& value_at(size_t i) { return values_[i].second; }
    void erase_at(size_t i) {
        position_[values_[i].first] = 0;
        if (i + 1 != values_.size()) {
            values_[i] = std::move(values_.back());
            position_[values_[i].first] = static_cast<uint32_t>(i + 1);
        }
        values_.pop_back();
    }

 private:
    std::vector<uint32_t> position_;  // by page number: index + 1 into values_, 0 for none
    std::vector<std::pair<uint32_t, T>> values_;
};

}  // namespace jet::storage
