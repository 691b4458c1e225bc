/*
 * Builds a GUID value from two 64-bit draws of one process-wide generator, which is seeded on
 * first use and shared by callers under a mutex, then overwrites the version and variant bits.
 */
#include "jet/rows/random_guid.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

namespace jet::rows {

Value RandomGuid() {
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::array<uint8_t, 16> g{};
    {
        std::lock_guard<std::mutex> hold(lock);
        // Each draw fills eight bytes, lowest byte first.
        for (size_t i = 0; i < 16; i += 8) {
            const uint64_t r = generator();
            for (size_t k = 0; k < 8; ++k) g[i + k] = static_cast<uint8_t>(r >> (8 * k));
        }
    }
    g[7] = static_cast<uint8_t>((g[7] & 0x0F) | 0x40);  // version 4 (Data3 is little-endian)
    g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Value::Guid(g);
}

}  // namespace jet::rows
