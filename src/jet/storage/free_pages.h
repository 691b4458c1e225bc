// jet/storage/free_pages.h
// Pages inside the file that a write may use again before the file grows: pages the global map marks
// free and nothing in the file names (worked out once per session by a finder that knows every map),
// and pages the engine gave back itself. A page given back by a write operation is handed out, and
// marked free in the global map, only after that operation was committed: until the change that stops
// naming it is on disk, no engine (ours or another) may take it. After a failed operation the list is
// forgotten and found again from the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "jet/result.h"

namespace jet::storage {

class FreePages {
 public:
    using Finder = std::function<Result<std::set<uint32_t>>()>;

    // `find` lists the reusable pages of the file as it is; it runs when a page is first wanted.
    void SetFinder(Finder find) { find_ = std::move(find); }
    // The lowest reusable page below `page_count`, taken off the list; nullopt when there is none
    // (or the finder failed: the file then only grows).
    std::optional<uint32_t> Take(uint32_t page_count);
    // A page the current operation stops using; reusable once Committed is called.
    void GiveBack(uint32_t page_number) { given_back_.push_back(page_number); }
    // The current operation reached the file: the pages it gave back can be handed out. Returns
    // them, for the caller to mark free in the global map.
    std::vector<uint32_t> Committed();
    // The current operation failed: what was taken or given back is found again from the file.
    void Forget();

 private:
    Finder find_;
    bool known_ = false;
    std::set<uint32_t> available_;
    std::vector<uint32_t> given_back_;
};

}  // namespace jet::storage
