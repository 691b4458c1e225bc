// jet/storage/row_pointer.h
// A row pointer names one row: the page it lives on and its slot in that page's row table. Headers,
// long-value chains, relocated rows and usage-map references all store it packed into 32 bits,
// little-endian: the slot in the low byte, the page number in the upper three bytes.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       1     slot (row number on the page, 0-255)
//   1       3     page number
//
// This header is the only place that packs or unpacks it.
#pragma once

#include <cstdint>

namespace jet::storage {

struct RowPointer {
    uint32_t page = 0;
    uint8_t row = 0;
    bool operator==(const RowPointer&) const = default;
    auto operator<=>(const RowPointer&) const = default;
};

inline uint32_t PackRowPointer(RowPointer p) { return (p.page << 8) | p.row; }
// The slot of a row number wider than a byte is cut to its low byte, as the stored form holds one.
inline uint32_t PackRowPointer(uint32_t page, uint16_t row) { return (page << 8) | (row & 0xFF); }
inline RowPointer UnpackRowPointer(uint32_t stored) {
    return RowPointer{stored >> 8, static_cast<uint8_t>(stored & 0xFF)};
}

}  // namespace jet::storage
