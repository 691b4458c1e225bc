#include "jet/storage/page_slots.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace jet::storage {
namespace {

// Every page number keeps its own value through adds, removals (the last value moving into the
// gap), walks that remove as they go, and clearing; numbers far apart and page 0 included.
TEST(PageSlotsTest, EachNumberKeepsItsValueAsOthersComeAndGo) {
    PageSlots<int> slots;
    std::map<uint32_t, int> model;
    std::mt19937 rng(3);
    auto agree = [&] {
        ASSERT_EQ(slots.size(), model.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            auto it = model.find(slots.number_at(i));
            ASSERT_NE(it, model.end());
            EXPECT_EQ(slots.value_at(i), it->second);
        }
        for (const auto& [number, value] : model) {
            const int* found = slots.find(number);
            ASSERT_NE(found, nullptr) << number;
            EXPECT_EQ(*found, value);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int op = 0; op < 3000; ++op) {
            uint32_t number = rng() % 4 == 0 ? rng() % 100000 : rng() % 300;
            if (rng() % 3 == 0) {
                slots.erase(number);
                model.erase(number);
                EXPECT_EQ(slots.find(number), nullptr);
            } else {
                slots[number] = op;
                model[number] = op;
            }
        }
        agree();
        // A sweep that takes out every odd value, as the cache drops pages while walking it.
        for (size_t i = 0; i < slots.size();) {
            if (slots.value_at(i) % 2 != 0) {
                model.erase(slots.number_at(i));
                slots.erase_at(i);
            } else {
                ++i;
            }
        }
        agree();
    }
    EXPECT_EQ(slots.find(100000000), nullptr);  // past every number stored
    slots.clear();
    model.clear();
    agree();
    EXPECT_EQ(slots[7], 0);  // made anew, value-initialised
}

}  // namespace
}  // namespace jet::storage
