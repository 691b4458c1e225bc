/*
 * Keeps an ordered set of reusable pages, filled on the first Take, and holds pages given back
 * apart from it until Committed merges them in.
 */
#include "jet/storage/free_pages.h"

namespace jet::storage {

std::optional<uint32_t> FreePages::Take(uint32_t page_count) {
    if (!known_) {
        available_.clear();
        if (find_) {
            auto found = find_();
            if (found.ok()) available_ = std::move(*found);
        }
        // Set even when the finder fails, so it does not run again before Forget.
        known_ = true;
    }
    while (!available_.empty()) {
        const uint32_t page = *available_.begin();
        available_.erase(available_.begin());
        if (page < page_count) return page;
    }
    return std::nullopt;
}

std::vector<uint32_t> FreePages::Committed() {
    if (known_) available_.insert(given_back_.begin(), given_back_.end());
    std::vector<uint32_t> committed;
    committed.swap(given_back_);
    return committed;
}

void FreePages::Forget() {
    known_ = false;
    available_.clear();
    given_back_.clear();
}

}  // namespace jet::storage
