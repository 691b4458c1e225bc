// jet/index/entry_list.h
// The entries of one index page, whole (shared prefix put back), in one byte buffer with their
// end offsets: a page of a few hundred entries costs two allocations, not one per entry. Entries
// compare as Jet orders them: unsigned bytes, a shorter entry before its extensions. The list also
// knows its shortest entry, so the shared prefix of a page (which must leave every entry a byte of
// its own) is found without a pass over the entries on every insert.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace jet::index {

using EntryBytes = std::span<const uint8_t>;

inline bool EntryLess(EntryBytes a, EntryBytes b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}
inline bool EntryEqual(EntryBytes a, EntryBytes b) { return std::ranges::equal(a, b); }

class EntryList {
 public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Bytes of all entries together.
    size_t byte_size() const { return data_.size(); }
    EntryBytes operator[](size_t i) const {
        assert(i < ends_.size());
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return EntryBytes(data_.data() + begin, ends_[i] - begin);
    }
    EntryBytes front() const { return (*this)[0]; }
    // The length of the shortest entry; 0 for an empty list.
    size_t min_entry_size() const {
        if (min_stale_) {
            min_size_ = SIZE_MAX;
            for (size_t i = 0; i < size(); ++i) min_size_ = std::min(min_size_, (*this)[i].size());
            min_stale_ = false;
        }
        return empty() ? 0 : min_size_;
    }
    EntryBytes back() const { return (*this)[size() - 1]; }

    void reserve(size_t entries, size_t bytes) {
        ends_.reserve(entries);
        data_.reserve(bytes);
    }
    void push_back(EntryBytes e) {
        data_.insert(data_.end(), e.begin(), e.end());
        const size_t begin = ends_.empty() ? 0 : ends_.back();
        ends_.push_back(static_cast<uint32_t>(data_.size()));
        Grew(data_.size() - begin);
    }
    // Appends the prefix bytes and then the rest of one entry.
    void push_back(EntryBytes prefix, EntryBytes rest) {
        data_.insert(data_.end(), prefix.begin(), prefix.end());
        push_back(rest);
    }
    void insert(size_t i, EntryBytes e) {
        const size_t at = i == 0 ? 0 : ends_[i - 1];
        data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(at), e.begin(), e.end());
        ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(i), static_cast<uint32_t>(at));
        for (size_t k = i; k < ends_.size(); ++k) ends_[k] += static_cast<uint32_t>(e.size());
        Grew(e.size());
    }
    void erase(size_t i) {
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        const size_t length = ends_[i] - begin;
        data_.erase(data_.begin() + static_cast<std::ptrdiff_t>(begin),
                    data_.begin() + static_cast<std::ptrdiff_t>(begin + length));
        ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t k = i; k < ends_.size(); ++k) ends_[k] -= static_cast<uint32_t>(length);
        if (length <= min_size_) min_stale_ = true;
    }
    void replace(size_t i, EntryBytes e) {
        const bool inside =
            !data_.empty() && e.data() >= data_.data() && e.data() < data_.data() + data_.size();
        if (inside) {
            std::vector<uint8_t> copy(e.begin(), e.end());  // `e` points into this list
            erase(i);
            insert(i, copy);
            return;
        }
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        if (ends_[i] - begin == e.size()) {
            std::copy(e.begin(), e.end(), data_.begin() + static_cast<std::ptrdiff_t>(begin));
            return;
        }
        erase(i);
        insert(i, e);
    }
    void pop_back() { erase(size() - 1); }
    void clear() {
        data_.clear();
        ends_.clear();
        min_size_ = SIZE_MAX;
        min_stale_ = false;
    }
    // Entries [from, to) as a list of their own.
    EntryList Slice(size_t from, size_t to) const {
        EntryList out;
        for (size_t i = from; i < to; ++i) out.push_back((*this)[i]);
        return out;
    }
    // Drops the first n entries.
    void EraseFront(size_t n) { *this = Slice(n, size()); }

    // The first position whose entry, without its last `ignore_tail` bytes, is not below `bytes`.
    size_t LowerBound(EntryBytes bytes, size_t ignore_tail = 0) const {
        size_t lo = 0, hi = size();
        if (hi == 0) return 0;
        // Rows added in key order (AutoNumber keys) land past the last entry: one comparison.
        EntryBytes last = (*this)[hi - 1];
        if (EntryLess(last.first(last.size() - ignore_tail), bytes)) return hi;
        --hi;  // the answer is at most the last position
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            EntryBytes e = (*this)[mid];
            if (EntryLess(e.first(e.size() - ignore_tail), bytes))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

 private:
    void Grew(size_t entry_size) {
        if (!min_stale_) min_size_ = std::min(min_size_, entry_size);
    }

    std::vector<uint8_t> data_;
    std::vector<uint32_t> ends_;
    // Shortest entry length, valid unless min_stale_ (an erase took out an entry that short).
    mutable size_t min_size_ = SIZE_MAX;
    mutable bool min_stale_ = false;
};

}  // namespace jet::index
