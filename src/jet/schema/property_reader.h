// jet/schema/property_reader.h
// Reads a property blob (layout in property_format.h): every property of every owner, and from
// them the column properties the engine uses (AllowZeroLength, Required, DefaultValue). A damaged
// blob is kUnrecognizedFormat; an empty one has no properties.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/result.h"
#include "jet/schema/table_definition.h"

namespace jet::schema {

struct Property {
    std::string name;
    uint8_t flags = 0;
    uint8_t data_type = 0;
    std::vector<uint8_t> value;
};

struct PropertyOwner {
    uint16_t block_type = 0;  // property_blob::kBlockObject / kBlockColumn / kBlockIndex
    std::string owner;        // column or index name; empty for the object itself
    std::vector<Property> properties;
};

// Every block of the blob, in blob order.
Result<std::vector<PropertyOwner>> ReadPropertyBlob(std::span<const uint8_t> blob);
// Fills `table`'s column properties from its blob (columns matched by name without regard to case).
Status ApplyColumnProperties(std::span<const uint8_t> blob, TableDefinition* table);

}  // namespace jet::schema
