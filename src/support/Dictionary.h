// support/Dictionary.h
// The keyed collection of the product's modules: it keeps its items in insertion order and finds them
// by key. How keys compare is the caller's choice: exactly (the default) or, for text keys, without
// regard to case (CaseBlindKey, as the platform's collections and the database compare names).
// References to items stay valid until that item is removed, so a record set taken out of a
// registry can be held while others are added.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/text/case.h"

namespace support {

// Keys as they are.
struct ExactKey {
    template <class K>
    static const K& Normal(const K& key) {
        return key;
    }
};

// Text keys without regard to case ("R1001" and "r1001" are one key; German letters fold too).
struct CaseBlindKey {
    static std::string Normal(const std::string& key) { return platform::text::FoldCase(key); }
};

template <class K, class V, class KeyRule = ExactKey>
class Dictionary {
 public:
    using Entry = std::pair<const K, V>;
    using iterator = typename std::list<Entry>::iterator;
    using const_iterator = typename std::list<Entry>::const_iterator;

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    bool Exists(const K& key) const { return index_.count(KeyRule::Normal(key)) != 0; }
    // Adds at the end; a key that is present already is error 457, as on the platform.
    V& Add(const K& key, V item) {
        if (Exists(key))
            throw platform::Error(platform::ErrorNumber::kKeyAlreadyInCollection,
                                  "This key is already associated with an element of this collection");
        entries_.emplace_back(key, std::move(item));
        index_.emplace(KeyRule::Normal(key), std::prev(entries_.end()));
        return entries_.back().second;
    }
    // The item of `key`; a missing key is error 5 ("Invalid procedure call or argument").
    V& at(const K& key) { return Lookup(key); }
    const V& at(const K& key) const { return const_cast<Dictionary*>(this)->Lookup(key); }
    // The item of `key`, nullptr when missing.
    V* Find(const K& key) {
        auto it = index_.find(KeyRule::Normal(key));
        return it == index_.end() ? nullptr : &it->second->second;
    }
    const V* Find(const K& key) const { return const_cast<Dictionary*>(this)->Find(key); }
    // The item of `key`, added with a default value when missing (the dictionary's Item property).
    V& operator[](const K& key) {
        if (V* v = Find(key)) return *v;
        return Add(key, V());
    }
    // Removes one item; a missing key is error 32811 ("Element not found").
    void Remove(const K& key) {
        auto it = index_.find(KeyRule::Normal(key));
        if (it == index_.end())
            throw platform::Error(platform::ErrorNumber::kElementNotFound, "Element not found");
        entries_.erase(it->second);
        index_.erase(it);
    }
    void RemoveAll() {
        index_.clear();
        entries_.clear();
    }
    // The keys as they were added, in order.
    std::vector<K> Keys() const {
        std::vector<K> keys;
        for (const Entry& e : entries_) keys.push_back(e.first);
        return keys;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

 private:
    using NormalKey = std::decay_t<decltype(KeyRule::Normal(std::declval<const K&>()))>;
    V& Lookup(const K& key) {
        auto it = index_.find(KeyRule::Normal(key));
        if (it == index_.end()) throw platform::Error::InvalidArgument();
        return it->second->second;
    }

    std::list<Entry> entries_;
    std::map<NormalKey, iterator> index_;
};

template <class V>
using CaseBlindDictionary = Dictionary<std::string, V, CaseBlindKey>;

}  // namespace support
